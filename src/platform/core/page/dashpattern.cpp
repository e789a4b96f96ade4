/*
 * Converts fixed lengths in inches to dots and then to pen widths.
 */
#include "platform/core/page/dashpattern.h"

namespace {

constexpr double dashInches = 1.0 / 16;
constexpr double gapInches = 1.0 / 32;
constexpr double dotInches = 1.0 / 96;

} // namespace

std::vector<double> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots) {
    const double unitDots = penWidthDots > 0 ? penWidthDots : 1;
    // At 600 dots per inch a dash is 37.5 dots, so 7.5 widths of a 5-dot pen; width 0 counts as 1.
    const double dash = dashInches * dotsPerInch / unitDots;
    const double gap = gapInches * dotsPerInch / unitDots;
    const double dot = dotInches * dotsPerInch / unitDots;
    switch (style) {
    case psDash:
        return {dash, gap};
    case psDot:
        return {dot, gap};
    case psDashDot:
        return {dash, gap, dot, gap};
    case psSolid:
        break;
    }
    return {};
}
