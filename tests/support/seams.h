#pragma once

#include "platform/core/cups/cupshandover.h"
#include "platform/core/cups/passwordprompt.h"
#include "platform/core/printer.h"

#include <functional>
#include <memory>

// The print path's seams that a test sets. While one lives, the test's stand-ins are
// in place; once it goes, however the test ended, the program's own are back.
class PrintSeams {
public:
    PrintSeams() = default;
    ~PrintSeams() {
        CupsHandOver::SetStepHook({});
        SetPasswordPrompt({});
        SetPrinter(nullptr);
    }
    PrintSeams(const PrintSeams&) = delete;
    PrintSeams& operator=(const PrintSeams&) = delete;

    // Null: a fresh program printer over the system's service on its next use.
    void UsePrinter(std::unique_ptr<TPrinter> printer) { SetPrinter(std::move(printer)); }
    void UseStepHook(std::function<void(CupsHandOver::Step)> hook) {
        CupsHandOver::SetStepHook(std::move(hook));
    }
    void UsePasswordPrompt(PasswordPrompt prompt) { SetPasswordPrompt(std::move(prompt)); }
};
