#pragma once

#include "platform/core/secret.h"

#include <functional>
#include <string>

// Asks the user for the print service's password: prompt names the account and the
// server; user comes filled with the account and may be changed. False when the user
// declines. Called on the thread that began the print job.
using PasswordPrompt =
    std::function<bool(const std::string& prompt, std::string& user, Secret& password)>;

// For every later print job; without one, libcups asks on the terminal where there is one.
void SetPasswordPrompt(PasswordPrompt prompt);
