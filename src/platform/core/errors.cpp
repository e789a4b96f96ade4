#include "platform/core/errors.h"

EOSError::EOSError(int code, const std::string& description)
    : Exception("Win32 Error.  Code: " + std::to_string(code) + ".\n" + description), code_(code),
      description_(description) {}
