#pragma once

#include "platform/core/page/graphics.h"
#include "platform/core/secret.h"

#include <functional>
#include <string>

class QWidget;

// The system's printer setup dialog on the program's printer: with OK the chosen
// printer and its paper, orientation and copies become current; Cancel changes nothing.
class TPrinterSetupDialog {
public:
    explicit TPrinterSetupDialog(QWidget* owner) : owner_(owner) {}
    bool Execute();

    // Tests answer the dialog themselves: the runner gets the dialog's owner.
    using Runner = std::function<bool(QWidget* owner)>;
    static void SetRunner(Runner runner);

private:
    QWidget* owner_;
};

// The system's colour dialog, opened on Color; with OK, Color holds the choice.
class TColorDialog {
public:
    explicit TColorDialog(QWidget* owner) : owner_(owner) {}
    bool Execute();
    TColor Color = clBlack;

    // Tests answer the dialog themselves: the runner may change the colour.
    using Runner = std::function<bool(TColor& color)>;
    static void SetRunner(Runner runner);

private:
    QWidget* owner_;
};

// The print service's question for a password, in a dialog of the program's own rather
// than on a terminal: the user name filled in and changeable, the password hidden.
// False with Cancel. The line edit's text is wiped once read.
bool AskPrintServicePassword(const std::string& prompt, std::string& user, Secret& password);
