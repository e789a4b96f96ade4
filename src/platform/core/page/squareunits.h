#pragma once

#include <algorithm>

// The square units of a page whose dots differ across and down (1440 x 720 dpi): the
// dots of the coarser axis, the other axis's dots scaled to them. A length drawn in them,
// a dash or a pen's width, is the same in every direction.
struct SquareUnits {
    SquareUnits(int dpiX, int dpiY)
        : perInch(std::min(dpiX, dpiY)), perDotX(double(perInch) / dpiX),
          perDotY(double(perInch) / dpiY) {}

    int perInch;
    double perDotX;
    double perDotY;
};
