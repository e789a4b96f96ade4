#include "fc1.h"
#include "platform/core/cups/passwordprompt.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"

#include <malloc.h>

int main(int argc, char* argv[]) {
    // One heap for all threads: what the helper threads leave behind is kept in the
    // program's heap, not in heaps of their own.
    mallopt(M_ARENA_MAX, 1);
    // The window's first counts need the printer's metrics: the service is asked while
    // the window is made.
    Printer().ReadAhead();
    Application().Initialize(argc, argv);
    RespondWhilePrinting(Printer());
    SetPasswordPrompt(AskPrintServicePassword);
    Application().CreateForm(Form1);
    return Application().Run();
}
