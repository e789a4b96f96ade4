#pragma once

#include "printbackend.h"

#include <QMarginsF>
#include <QSizeF>
#include <memory>
#include <string>

// What the CUPS scheduler says about one of its queues.
namespace cups_info {

// The queue of a list entry "queue" or "queue/instance".
std::string QueueName(const std::string& printer);
std::string PrinterUri(const std::string& queue);

// The queue's resolution and imageable area for the chosen paper and orientation;
// null when the queue is gone or does not know the paper.
std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings);

// "300dpi", "600x300dpi" -> across and down; {0, 0} when it is neither.
std::pair<int, int> ParseResolution(const std::string& text);

// A sheet as the queue describes it: portrait, in points, with the margins of
// its imageable area.
struct Paper {
    std::string key;
    QSizeF sizePoints;
    QMarginsF marginsPoints;
};

// The page to draw on: the queue's own sheet, never one of Qt's sizes near it, turned
// to orientation the way CUPS turns it (the portrait's left edge on top).
QPageLayout PageLayoutFor(const Paper& paper, TPrinterOrientation orientation);

// Fills in the context's paper and its printable size in dots, whole dots of the
// imageable area: Qt may take a sheet within half a point of one of its own sizes
// for that size, the dots are the queue's.
void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation);

} // namespace cups_info
