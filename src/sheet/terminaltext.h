#pragma once

#include <string>

// Text from outside (a print server's printer names and messages, names given on the
// command line) as a terminal may be shown it: control characters written out as
// visible escapes (\e, \r, \n, \t, \a, \b, \xHH; C1 controls as \u0080 to \u009f), bytes
// that are not UTF-8 as \xHH, and the backslash doubled, so that no text can move the
// cursor, change the terminal or forge a line. Everything else is left as it is.
std::string TerminalText(const std::string& text);
