/*
 * Builds the messages of two exceptions.
 */
#include "platform/core/errors.h"

#include <cerrno>

EOSError::EOSError(int code, const std::string& description)
    : Exception("Win32 Error.  Code: " + std::to_string(code) + ".\n" + description), code_(code),
      description_(description) {}

// Construct it before another call can change errno, which is read here.
EFCreateError::EFCreateError(const std::string& path)
    : Exception("Cannot create file " + path), systemError_(errno) {}
