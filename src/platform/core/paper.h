#pragma once

#include "platform/core/printbackend.h"

#include <QMarginsF>
#include <QSizeF>
#include <string>

// A sheet as a printer describes it: portrait, in points, with the margins of its
// imageable area.
struct Paper {
    std::string key;
    QSizeF sizePoints;
    QMarginsF marginsPoints;
};

// The page to draw on: the printer's own sheet, never one of Qt's sizes near it, turned
// to orientation the way CUPS turns it (the portrait's left edge on top).
PageFrame FrameFor(const Paper& paper, TPrinterOrientation orientation);

// Fills in the context's page and its printable size in dots, whole dots of the
// imageable area.
void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation);
