#pragma once

#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/printbackend.h"
#include "platform/core/printersettings.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The default printer's entry and its context with default settings, asked for on a
// thread of its own from the moment the object is made, while the maker goes on with
// other work. The context, or the failure in its place, is taken once.
class DefaultReadAhead {
public:
    using Entry = std::shared_ptr<const cups_info::QueueEntry>; // null: no default
    using ReadDefault = std::function<Entry()>;
    using ReadContext = std::function<std::unique_ptr<DeviceContext>(const cups_info::QueueEntry&)>;

    DefaultReadAhead(ReadDefault readDefault, ReadContext readContext);
    ~DefaultReadAhead(); // waits for the thread
    DefaultReadAhead(const DefaultReadAhead&) = delete;
    DefaultReadAhead& operator=(const DefaultReadAhead&) = delete;

    // The default's entry; throws what asking for it threw.
    Entry TakeDefault();
    // The context read for printer, when printer is the default and settings are the
    // defaults (it may be null, as a read gives); nothing otherwise, and then the caller
    // must ask itself. Throws what reading the context threw.
    std::optional<std::unique_ptr<DeviceContext>> TakeContext(const std::string& printer,
                                                              const PrinterSettings& settings);

private:
    void read(const ReadDefault& readDefault, const ReadContext& readContext);
    void wait();

    Entry default_;
    std::exception_ptr nameFailure_;
    std::unique_ptr<DeviceContext> context_;
    std::exception_ptr contextFailure_;
    bool contextRead_ = false;
    std::thread thread_; // last: it starts once the members it fills exist
};
