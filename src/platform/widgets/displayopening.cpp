#include "displayopening.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QtMessageHandler earlier = nullptr;
QStringList platformWords; // what Qt's display plugins said, as it came

bool fromPlatform(const QMessageLogContext& context) {
    return context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
}

// The displays that the environment names, as the user set them.
QString namedDisplays() {
    QStringList named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const QString value = qEnvironmentVariable(name); !value.isEmpty())
            named << QString(name) + "=" + value;
    return named.join(" and ");
}

// Qt's words, where they name what is missing in a developer's terms, as a user would
// look for it.
QString plainWords(const QString& text) {
    if (text.contains("Could not find the Qt platform plugin \"wayland\""))
        return "Qt's Wayland plugin is not installed (Debian's qt6-wayland)";
    if (text.trimmed() == "could not connect to display")
        return "no X display is named";
    return text;
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg && fromPlatform(context)) {
        // That a plugin was found but could not start says nothing the other words do not.
        if (!text.contains("even though it was found"))
            platformWords << plainWords(text);
        return;
    }
    if (type == QtFatalMsg && text.contains("platform plugin")) {
        std::fprintf(stderr,
                     "lanternfold: cannot open the window on %s: %s; lanternfold-sheet prints "
                     "the sheet without one.\n",
                     qPrintable(namedDisplays()),
                     qPrintable(platformWords.isEmpty() ? text : platformWords.join("; ")));
        std::_Exit(1);
    }
    if (earlier)
        earlier(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

DisplayOpening::DisplayOpening() {
    earlier = qInstallMessageHandler(onMessage);
}

DisplayOpening::~DisplayOpening() {
    qInstallMessageHandler(earlier);
    platformWords.clear();
}
