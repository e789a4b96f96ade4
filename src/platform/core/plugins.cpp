/*
 * Builds an ordered list of candidate paths for a plugin, loads the first file that exists and
 * returns its root object, or throws with the reason. The list is rebuilt on each call, so
 * SetPluginFolder affects only later loads.
 */
#include "platform/core/plugins.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

namespace {

QString& firstFolder() {
    static QString folder;
    return folder;
}

// Beside the program in a build tree, or where it is installed from the program's folder
// (LANTERNFOLD_PLUGIN_FOLDER, relative).
QStringList pluginPaths(const char* fileName) {
    const QString programFolder = QFileInfo(QFileInfo("/proc/self/exe").symLinkTarget()).path();
    QStringList paths;
    for (const QString& folder :
         {firstFolder(), programFolder + "/" LANTERNFOLD_PLUGIN_FOLDER, programFolder})
        if (!folder.isEmpty())
            paths << QDir::cleanPath(folder + "/" + fileName);
    return paths;
}

} // namespace

QObject& LoadPlugin(const char* fileName, const std::string& what) {
    QString why;
    for (const QString& path : pluginPaths(fileName)) {
        if (!QFileInfo::exists(path))
            continue;
        // The loader's destructor does not unload the library, so the returned reference outlives
        // it.
        QPluginLoader loader(path);
        if (QObject* found = loader.instance())
            return *found;
        why = loader.errorString();
        // A file that exists but fails to load ends the search, so its own error is what gets
        // reported.
        break;
    }
    throw Exception(
        "The " + what + " cannot be loaded: " +
        (why.isEmpty() ? std::string(fileName) + " is not installed" : why.toStdString()));
}

void SetPluginFolder(const std::string& folder) {
    firstFolder() = QString::fromStdString(folder);
}
