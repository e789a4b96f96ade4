#include "fc1.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/cups/passwordprompt.h"
#include "platform/core/printer.h"
#include "platform/core/processpolicy.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Where Qt would look for a display and none is named, it aborts with advice to reinstall
// the application: the user is told what is missing instead.
bool displayNamed(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    SetProcessPolicy();
    if (!displayNamed(argc, argv)) {
        std::fprintf(stderr, "lanternfold: there is no display to open the window on (DISPLAY "
                             "is not set); lanternfold-sheet prints the sheet without one.\n");
        return 1;
    }
    UseCupsPrinting();
    // The window's first counts need the printer's metrics: the service is asked while
    // the window is made.
    Printer().ReadAhead();
    Application().Initialize(argc, argv);
    RespondWhilePrinting(Printer());
    SetPasswordPrompt(AskPrintServicePassword);
    Application().CreateForm(Form1);
    return Application().Run();
}
