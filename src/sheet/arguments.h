#pragma once

#include "sheetoptions.h"

#include <string>

inline constexpr char ProgramName[] = "lanternfold-sheet";

// What the command line asks for: the help, the version, or a sheet (to print, write,
// count, or a list), by options.
struct Request {
    std::string help; // the help text, where it was asked for
    bool version = false;
    SheetOptions options;
};

// The command line as QCoreApplication holds it (argv for the names as given), read as
// GNU tools read theirs. Throws UsageError with the one line that says what is wrong.
Request ParseArguments(int argc, char* argv[]);
