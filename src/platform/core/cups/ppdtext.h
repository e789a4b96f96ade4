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

// What a PPD holds that libcups's parse of it costs: its *PageSize choices, its options
// (*OpenUI), and its entries (every line of a main keyword, comments aside).
struct Shape {
    long pageSizes = 0;
    long options = 0;
    long entries = 0;
};

// The shape of the PPD open at fd, read from its start; none when it cannot be read.
std::optional<Shape> Measure(int fd);

} // namespace ppd_text
