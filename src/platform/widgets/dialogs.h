#pragma once

#include "platform/core/graphics.h"

#include <functional>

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
