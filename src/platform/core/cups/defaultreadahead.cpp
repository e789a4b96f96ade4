/*
 * Runs two reads, one after the other, on a background thread and hands their outcome to the
 * thread that takes it. Results and failures pass through plain members without a lock, because
 * both Take methods join the thread before they look at them. An exception caught on the thread is
 * kept and rethrown in the taker.
 */
#include "platform/core/cups/defaultreadahead.h"

#include "platform/core/cups/cupsconnection.h"

#include <utility>

DefaultReadAhead::DefaultReadAhead(ReadDefault readDefault, ReadContext readContext)
    : thread_(WithCupsSettings(
          [this, readDefault = std::move(readDefault), readContext = std::move(readContext)] {
              read(readDefault, readContext);
          })) {}

DefaultReadAhead::~DefaultReadAhead() {
    wait();
}

void DefaultReadAhead::read(const ReadDefault& readDefault, const ReadContext& readContext) {
    try {
        default_ = readDefault();
    } catch (...) {
        nameFailure_ = std::current_exception();
        return;
    }
    if (!default_)
        return;
    try {
        context_ = readContext(*default_);
    } catch (...) {
        contextFailure_ = std::current_exception();
    }
    // Set after a failed read too, so that TakeContext rethrows the failure instead of returning
    // nothing.
    contextRead_ = true;
}

void DefaultReadAhead::wait() {
    // Not joinable after the first join, so later takes and the destructor pass straight through.
    if (thread_.joinable())
        thread_.join();
}

DefaultReadAhead::Entry DefaultReadAhead::TakeDefault() {
    wait();
    if (nameFailure_)
        std::rethrow_exception(std::exchange(nameFailure_, nullptr));
    return default_;
}

std::optional<std::unique_ptr<DeviceContext>>
DefaultReadAhead::TakeContext(const std::string& printer, const PrinterSettings& settings) {
    wait();
    if (!contextRead_ || !default_ || printer != default_->Name() || settings != PrinterSettings{})
        return std::nullopt;
    contextRead_ = false;
    if (contextFailure_)
        std::rethrow_exception(std::exchange(contextFailure_, nullptr));
    return std::move(context_);
}
