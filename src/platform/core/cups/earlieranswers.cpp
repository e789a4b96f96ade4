/*
 * Hands one request's answers to the next by moving them out, so each is used at most once.
 */
#include "platform/core/cups/earlieranswers.h"

void EarlierAnswers::Drop() {
    ahead_.reset();
    entry_.reset();
    ppd_.reset();
}

EarlierAnswers::Entry EarlierAnswers::Default(const std::function<Entry()>& read) {
    entry_.reset();
    ppd_.reset();
    if (!ahead_) {
        entry_ = read();
        return entry_;
    }
    try {
        entry_ = ahead_->TakeDefault();
    } catch (...) {
        // A failed read-ahead is dropped, so the next call asks through read() instead.
        ahead_.reset();
        throw;
    }
    return entry_;
}

EarlierAnswers::ForContext EarlierAnswers::TakeForContext(const std::string& printer,
                                                          const PrinterSettings& settings) {
    ForContext taken;
    // Taken out at once: a signal that ends the job without unwinding finds them gone.
    taken.ppd = std::move(ppd_);
    // The local owner ends the read-ahead on return, even when TakeContext throws.
    if (const std::unique_ptr<DefaultReadAhead> ahead = std::move(ahead_)) {
        taken.context = ahead->TakeContext(printer, settings);
        if (taken.context) {
            entry_.reset();
            return taken;
        }
    }
    // Not compared with printer here; ReadContext checks the name.
    taken.entry = std::move(entry_);
    return taken;
}
