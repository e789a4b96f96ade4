#pragma once

#include "printbackend.h"

#include <memory>
#include <string>

// What the CUPS scheduler says about one of its queues.
namespace cups_info {

// The queue of a list entry "queue" or "queue/instance".
std::string QueueName(const std::string& printer);
std::string PrinterUri(const std::string& queue);

// Whether the scheduler answers for the queue.
bool QueueAnswers(const std::string& printer);

// The queue's resolution and imageable area for the chosen paper and orientation;
// null when the queue is gone or does not know the paper.
std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings);

// "300dpi", "600x300dpi" -> across and down; {0, 0} when it is neither.
std::pair<int, int> ParseResolution(const std::string& text);

// The layout of a page: the paper of widthPoints x heightPoints (portrait), the imageable
// area's margins in points, turned to orientation.
QPageLayout PageLayoutFor(const std::string& paperKey, double widthPoints, double heightPoints,
                          const QMarginsF& portraitMarginsPoints, TPrinterOrientation orientation);

// Fills in the context's printable size in dots from its layout and resolutions.
void SetPrintableDots(DeviceContext& dc);

} // namespace cups_info
