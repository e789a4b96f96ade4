#include "platform/core/errors.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/files/pngwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

BandProgress& pngProgress() {
    static BandProgress progress;
    return progress;
}

QString& firstFolder() {
    static QString folder;
    return folder;
}

// Where the plugin is: beside the program in a build tree, or where it is installed
// from the program's folder (LANTERNFOLD_PLUGIN_FOLDER, relative).
QStringList pluginPaths() {
    const QString programFolder = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).path();
    QStringList paths;
    for (const QString& folder :
         {firstFolder(), programFolder + "/" LANTERNFOLD_PLUGIN_FOLDER, programFolder})
        if (!folder.isEmpty())
            paths << QDir::cleanPath(folder + "/" LANTERNFOLD_PNG_PLUGIN);
    return paths;
}

// Loaded once, and kept loaded: the documents it makes are its code.
PngWriter& pngWriter() {
    static PngWriter* const writer = [] {
        QString why;
        for (const QString& path : pluginPaths()) {
            if (!QFileInfo::exists(path))
                continue;
            QPluginLoader loader(path);
            if (auto* found = qobject_cast<PngWriter*>(loader.instance()))
                return found;
            why = loader.errorString();
            break;
        }
        throw Exception(
            "The PNG writer cannot be loaded: " +
            (why.isEmpty() ? LANTERNFOLD_PNG_PLUGIN " is not installed" : why.toStdString()));
    }();
    return *writer;
}

} // namespace

std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path) {
    return pngWriter().Open(dc, path, pngProgress());
}

void SetPngProgress(BandProgress progress) {
    pngProgress() = std::move(progress);
}

void SetPngWriterFolder(const std::string& folder) {
    firstFolder() = QString::fromStdString(folder);
}
