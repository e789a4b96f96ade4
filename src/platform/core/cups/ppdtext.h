#pragma once

#include "platform/core/paper.h"

#include <optional>
#include <string>

// A paper as the PPD file's own text gives it. libcups keeps these numbers as floats
// (407.4 comes back as 407.39999), and a whole-dot floor of the printable area then
// loses a dot; the text has them exactly.
namespace ppd_text {

// The paper of *PaperDimension key and *ImageableArea key in the PPD open at fd, read
// from its start; none when the file does not give both for key (a custom size, say).
std::optional<Paper> ReadPaper(int fd, const std::string& key);

// How many *PageSize choices the PPD open at fd offers, read from its start; -1 when it
// cannot be read.
long CountPageSizes(int fd);

} // namespace ppd_text
