#pragma once

#include "platform/core/paper.h"
#include "platform/core/printbackend.h"

#include <memory>
#include <string>
#include <vector>

// What the CUPS scheduler says about one of its queues.
namespace cups_info {

// The queue of a list entry "queue" or "queue/instance".
std::string QueueName(const std::string& printer);
std::string PrinterUri(const std::string& queue);

// Whether the service has just named the queue itself, so that its list need not be
// asked again whether it holds it.
enum class Listing { Unknown, JustNamed };

// The queue's resolution and imageable area for the chosen paper and orientation;
// null when the queue is gone or does not know the paper.
std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings,
                                           Listing listing = Listing::Unknown);

// The names of the queue's papers: its PPD's page sizes, or its IPP media names.
std::vector<std::string> Papers(const std::string& printer);

// "300dpi", "600x300dpi" -> across and down; {0, 0} when it is neither.
std::pair<int, int> ParseResolution(const std::string& text);

} // namespace cups_info
