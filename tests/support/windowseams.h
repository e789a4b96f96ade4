#pragma once

#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "seams.h"

// The window's seams besides the print path's: the error box and the two dialogs. The
// window's go back first, then the printer.
class WindowSeams : public PrintSeams {
public:
    WindowSeams() = default;
    ~WindowSeams() {
        TPrinterSetupDialog::SetRunner({});
        TColorDialog::SetRunner({});
        SetErrorBoxShow({});
    }
    WindowSeams(const WindowSeams&) = delete;
    WindowSeams& operator=(const WindowSeams&) = delete;

    void UseErrorBox(ErrorBoxShow show) { SetErrorBoxShow(std::move(show)); }
    void UsePrinterSetup(TPrinterSetupDialog::Runner run) {
        TPrinterSetupDialog::SetRunner(std::move(run));
    }
    void UseColourDialog(TColorDialog::Runner run) { TColorDialog::SetRunner(std::move(run)); }
};
