#pragma once

#include "platform/core/errors.h"

#include <QObject>
#include <string>

// The program's plugins: parts that only some runs need, loaded the first time one does
// and kept loaded (what they make is their code). A plugin is looked for in the folder
// that SetPluginFolder gave, where it is installed from the program's folder, then beside
// the program (a build tree). Throws Exception "The <what> cannot be loaded: <why>".
QObject& LoadPlugin(const char* fileName, const std::string& what);

// A folder where plugins are looked for before the program's own (a test program's
// build tree).
void SetPluginFolder(const std::string& folder);

// The plugin's object as the interface that it gives.
template <class Interface> Interface& LoadPluginAs(const char* fileName, const std::string& what) {
    if (auto* found = qobject_cast<Interface*>(&LoadPlugin(fileName, what)))
        return *found;
    throw Exception("The " + what + " cannot be loaded: " + fileName + " is another plugin");
}
