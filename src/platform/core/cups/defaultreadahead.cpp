#include "platform/core/cups/defaultreadahead.h"

#include "platform/core/cups/cupsconnection.h"

#include <utility>

DefaultReadAhead::DefaultReadAhead(ReadName readName, ReadContext readContext)
    : thread_(WithCupsSettings(
          [this, readName = std::move(readName), readContext = std::move(readContext)] {
              read(readName, readContext);
          })) {}

DefaultReadAhead::~DefaultReadAhead() {
    wait();
}

void DefaultReadAhead::read(const ReadName& readName, const ReadContext& readContext) {
    try {
        name_ = readName();
    } catch (...) {
        nameFailure_ = std::current_exception();
        return;
    }
    if (name_.empty())
        return;
    try {
        context_ = readContext(name_);
    } catch (...) {
        contextFailure_ = std::current_exception();
    }
    contextRead_ = true;
}

void DefaultReadAhead::wait() {
    if (thread_.joinable())
        thread_.join();
}

std::string DefaultReadAhead::TakeName() {
    wait();
    if (nameFailure_)
        std::rethrow_exception(std::exchange(nameFailure_, nullptr));
    return name_;
}

std::optional<std::unique_ptr<DeviceContext>>
DefaultReadAhead::TakeContext(const std::string& printer, const PrinterSettings& settings) {
    wait();
    if (!contextRead_ || printer != name_ || settings != PrinterSettings{})
        return std::nullopt;
    contextRead_ = false;
    if (contextFailure_)
        std::rethrow_exception(std::exchange(contextFailure_, nullptr));
    return std::move(context_);
}
