#pragma once

#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/cups/defaultreadahead.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The print service's answers that one request leaves for the next, the program's one
// cache of them, under one rule: the next request takes what it can use and drops the
// rest, so that no answer is ever older than the request before.
// What is left: the read-ahead of the default printer and its context (the window's first
// read); the entry of the queue that the last answer named, the default or one asked for
// by name (a context read next needs not ask whether the queue is there); within the reads
// of one job, the PPD that the paper list downloaded.
class EarlierAnswers {
public:
    using Entry = std::shared_ptr<const cups_info::QueueEntry>;

    void StartReadAhead(std::unique_ptr<DefaultReadAhead> ahead) { ahead_ = std::move(ahead); }
    // Before a request of another kind.
    void Drop();
    void DropPpd() { ppd_.reset(); }

    // The default's entry, the read-ahead's where one runs, else read()'s; kept for the
    // next request, and the read-ahead's context with it.
    Entry Default(const std::function<Entry()>& read);
    // After a Drop: the entry of the queue that the request asked for by name.
    void KeepEntry(Entry entry) { entry_ = std::move(entry); }
    bool HasEntry() const { return entry_ != nullptr; }
    // Where the paper list keeps the PPD it downloads.
    std::unique_ptr<cups_info::PpdDownload>* PpdSlot() { return &ppd_; }

    // What a context for printer with settings can use: the read-ahead's context where it
    // read that one; else the entry and the PPD kept, where they are that queue's.
    struct ForContext {
        std::optional<std::unique_ptr<DeviceContext>> context;
        Entry entry;
        std::unique_ptr<cups_info::PpdDownload> ppd;
    };
    ForContext TakeForContext(const std::string& printer, const PrinterSettings& settings);

private:
    std::unique_ptr<DefaultReadAhead> ahead_;
    Entry entry_;
    std::unique_ptr<cups_info::PpdDownload> ppd_;
};
