#pragma once

#include "platform/core/printbackend.h"

#include <QMarginsF>
#include <QSizeF>
#include <string>

// Which way the print service's filters turn a landscape page onto the portrait sheet,
// as a PPD's *LandscapeOrientation says: Plus90 puts the page's top on the sheet's left
// edge; Minus90 (also what they do for Any, or where a description says nothing, as
// CUPS's own driverless one) puts it on the right edge.
enum class LandscapeTurn { Plus90, Minus90 };

// A sheet as a printer describes it: portrait, in points, with the margins of its
// imageable area.
struct Paper {
    std::string key;
    QSizeF sizePoints;
    QMarginsF marginsPoints;
    LandscapeTurn landscapeTurn = LandscapeTurn::Minus90;
};

// The page to draw on: the printer's own sheet, never one of Qt's sizes near it, turned
// to orientation the way the print service turns it.
PageFrame FrameFor(const Paper& paper, TPrinterOrientation orientation);
// A length in points from the unit that a paper's size is defined in, the program's one
// conversion: A4's 210 mm is 595.2755905511812 points, Letter's 8.5 in 612.
enum class LengthUnit { Millimetre, Inch };
constexpr double PointsOf(double length, LengthUnit unit) {
    return unit == LengthUnit::Inch ? length * pointsPerInch
                                    : length * (pointsPerInch / millimetresPerInch);
}
// The same from hundredths of a millimetre, the unit of the media table and of IPP, by way
// of the unit the size is defined in: Letter's 21590 hundredths are 612 points exactly.
double PointsOfHundredthsMm(int hundredths, LengthUnit definedIn);

// The system's paper as libpaper names it: PAPERSIZE, else the first word outside a
// comment of the file that PAPERCONF names, or of /etc/papersize; empty where none is set.
std::string SystemPaperName();

// Whether a paper of that size can be: each side above 0 and at most 10 m, the bound
// within which every count and product of dots is safe.
bool PossibleSize(const QSizeF& points);

// Fills in the context's page and its printable size in dots, whole dots of the
// imageable area. dc's resolution comes in along the portrait sheet's width and height,
// and goes out along the page's: a landscape page's width runs down the device.
void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation);
