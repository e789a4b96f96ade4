/*
 * Words the error box's text and the application's title.
 */
#include "platform/core/errorbox.h"

#include <QFileInfo>
#include <QString>

std::string ErrorBoxText(const std::string& message) {
    // Compared unsigned, so that a last byte above 127, as in UTF-8 letters, gets the full stop
    // too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ApplicationTitle(const std::string& programPath) {
    QString name = QFileInfo(QString::fromStdString(programPath)).completeBaseName();
    if (name.isEmpty())
        return {};
    name = name.left(1).toUpper() + name.mid(1).toLower();
    return name.toStdString();
}
