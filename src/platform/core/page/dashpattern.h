#pragma once

#include "platform/core/page/graphics.h"

#include <vector>

// The dash pattern of a pen style in units of the pen's width (as QPen takes it), for a
// page of dotsPerInch square units: the lengths are physical, so a sheet looks the same
// at every resolution, and in every direction where its units are square (SquareUnits).
// Empty for a solid pen.
std::vector<double> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots);
