#pragma once

#include <string>

// The error box's text: the message with a full stop when its last character
// sorts after ".".
std::string ErrorBoxText(const std::string& message);
// The program file's name without its extension, a capital first and every letter
// after it in lower case: "Lanternfold" for /usr/bin/lanternfold.
std::string ApplicationTitle(const std::string& programPath);
