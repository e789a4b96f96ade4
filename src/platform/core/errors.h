#pragma once

#include <cerrno>
#include <exception>
#include <string>

// The failures of the platform: every one carries the text that the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EPrinter : public Exception {
public:
    using Exception::Exception;
};

class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
};

// A failure of the operating system's services, with their own code and description.
class EOSError : public Exception {
public:
    EOSError(int code, const std::string& description);
    int ErrorCode() const noexcept { return code_; }
    // The service's own words, without the platform's code line before them.
    const std::string& Description() const noexcept { return description_; }

private:
    int code_;
    std::string description_;
};

// The system's reason (errno) is kept as it stood where the failure was found, for a
// command line to say; the error box keeps the message alone.
class EFCreateError : public Exception {
public:
    explicit EFCreateError(const std::string& path);
    int SystemError() const noexcept { return systemError_; }

private:
    int systemError_;
};

// The system's reason rides along, for a command to say; the window's message is
// the platform's alone.
class EWriteError : public Exception {
public:
    explicit EWriteError(int systemError = errno)
        : Exception("Stream write error"), systemError_(systemError) {}
    int SystemError() const noexcept { return systemError_; }

private:
    int systemError_;
};

namespace printer_messages {
inline constexpr char noDefault[] = "There is no default printer currently selected";
inline constexpr char notValid[] = "Printer selected is not valid";
inline constexpr char inProgress[] = "Printing in progress";
} // namespace printer_messages
