#pragma once

#include "platform/core/errorbox.h"

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QWidget;
class TPrinter;

// Shows a failure as the error box does; tests put their own in its place to see
// what would have been shown without anybody pressing OK.
using ErrorBoxShow = std::function<void(const std::string& text, const std::string& caption)>;
void SetErrorBoxShow(ErrorBoxShow show);

// The application object: start, the main window, the message loop, the error box.
class TApplication {
public:
    ~TApplication();
    void Initialize(int& argc, char** argv);
    // Makes the main window; it shows itself when the message loop starts.
    template <class Form> void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        mainForm_ = std::move(form);
    }
    // Runs the message loop until the main window closes, then destroys the window and
    // the application object.
    int Run();
    std::string Title() const;
    void ShowException(const std::exception& failure);

private:
    void joinFontReading();

    std::unique_ptr<QApplication> app_;
    std::thread fontReading_; // the font list, read beside the main window's making
    std::unique_ptr<QWidget> mainForm_;
    bool inUse_ = false; // from Initialize until Run has destroyed the Qt objects
};

TApplication& Application();

// Runs an event handler; a failure that leaves it is shown in the error box and
// the program goes on.
void Guarded(const std::function<void()>& handler);

// Gives the faces that the window asks for and Linux lacks a free face of the
// same metrics.
void RegisterFontSubstitutes();

// Qt's own dialogs (Printer Setup, the colour dialog, the error box's buttons) speak the
// user's language where Qt has a translation for it; the program's own texts stay as
// they are.
void InstallQtTranslations();

// Lets the window handle its pending events.
void HandlePendingEvents();

// The abort check of print documents: lets the window handle its pending events
// and answers that the job goes on.
bool KeepWindowResponsive();

// The window goes on handling its events while a print job on printer waits: for the
// print service to answer about its printers or to take the page, and for the log.
void RespondWhilePrinting(TPrinter& printer);
