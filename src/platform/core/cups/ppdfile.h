#pragma once

#include <string>

struct ppd_file_s;

namespace cups_info {

// A queue's PPD as the service served it, open in a temporary file without a name:
// however the program ends, nothing of it stays behind. The reads of one job download
// it once.
struct PpdDownload {
    PpdDownload(std::string name, int descriptor) : queue(std::move(name)), fd(descriptor) {}
    ~PpdDownload();
    PpdDownload(const PpdDownload&) = delete;
    PpdDownload& operator=(const PpdDownload&) = delete;

    const std::string queue;
    const int fd;
};

// A PPD open for reading, and its parsed form.
struct PpdFile {
    int fd = -1;
    bool borrowed = false; // a kept download's, which stays open
    ppd_file_s* ppd = nullptr;
    PpdFile() = default;
    ~PpdFile();
    PpdFile(const PpdFile&) = delete;
    PpdFile& operator=(const PpdFile&) = delete;
};

// The queue's PPD, kept's where it is that queue's, else downloaded within bounds of size
// and time, and parsed once it is known not to cost too much to parse; false where the
// queue has none, or it cannot be read. Throws EPrinter for one refused.
bool OpenPpd(const std::string& queue, PpdFile& file, int limitSeconds,
             const PpdDownload* kept = nullptr);

} // namespace cups_info
