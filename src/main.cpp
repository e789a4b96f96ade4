#include "fc1.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"

int main(int argc, char* argv[]) {
    Application().Initialize(argc, argv);
    Printer().SetOnAbortCheck(KeepWindowResponsive);
    Application().CreateForm(Form1);
    return Application().Run();
}
