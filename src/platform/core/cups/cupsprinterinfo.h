#pragma once

#include "platform/core/paper.h"
#include "platform/core/printbackend.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the CUPS scheduler says about one of its queues.
namespace cups_info {

// The queue of a list entry "queue" or "queue/instance".
std::string QueueName(const std::string& printer);
std::string PrinterUri(const std::string& queue);

// Whether the service has just named the queue itself, so that its list need not be
// asked again whether it holds it.
enum class Listing { Unknown, JustNamed };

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

// The queue's resolution and imageable area for the chosen paper and orientation;
// null when the queue is gone or does not know the paper. The queue's PPD is taken
// from kept when that is the same queue's.
std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings,
                                           Listing listing = Listing::Unknown,
                                           const PpdDownload* kept = nullptr);

// The names of the queue's papers: its PPD's page sizes, or its IPP media names. When
// keep is given, the PPD downloaded for them is left in it (null for a queue without).
std::vector<std::string> Papers(const std::string& printer,
                                std::unique_ptr<PpdDownload>* keep = nullptr);

// "300dpi", "600x300dpi" -> across and down; {0, 0} when it is neither.
std::pair<int, int> ParseResolution(const std::string& text);

} // namespace cups_info
