/*
 * Converts cookie sizes from positions to dots, counts how many fit on a page and draws them.
 * CookieDots and CookieCounts read the shared printer metrics, which must be filled in first; the
 * drawing functions take the page size as arguments and depend on the canvas alone. Count and
 * drawing agree because both accept whole cells only.
 */
#include "geometry.h"

#include "platform/core/errors.h"
#include "platform/core/page/canvas.h"
#include "prt.h"

namespace {
// A sixteenth of an inch is 62.5 thousandths; the factor of ten keeps it a whole number.
constexpr std::int32_t thousandthsPerSixteenthTimes10 = 625;
constexpr std::int32_t thousandthsPerInch = 1000;
constexpr int penWidthDots = 2;
} // namespace

std::int32_t PositionToThousandths(std::int16_t position) {
    // Widened before multiplying: 128 * 625 = 80000 doesn't fit in 16 bits.
    return std::int32_t(position) * thousandthsPerSixteenthTimes10 / 10;
}

std::string ThousandthsText(std::int32_t thousandths) {
    std::string text = std::to_string(thousandths);
    // With three digits the point goes in front: 500 becomes ".500", while 3000 becomes "3.000".
    const std::size_t point = text.size() > 3 ? text.size() - 3 : 0;
    text.insert(point, ".");
    return text;
}

CookieExtents CookieDots(std::int16_t widthPosition, std::int16_t lengthPosition) {
    // Each extent in the dots of the axis it runs along: taken from the other axis, a
    // cookie on a 1200 x 600 dpi printer came out half as long and twice as wide.
    return {PositionToThousandths(widthPosition) * PrtDpiY / thousandthsPerInch,
            PositionToThousandths(lengthPosition) * PrtDpiX / thousandthsPerInch};
}

CookieCountTexts CookieCounts(std::int32_t W, std::int32_t L) {
    // Integer division by zero is undefined behaviour in C++, so zero extents are turned into an
    // exception first.
    if (L == 0 || W == 0)
        throw EDivByZero();
    const std::int32_t across = PrtPageWidth / L;
    const std::int32_t down = PrtPageHeight / W;
    return {across, down, "Cookies Across = " + std::to_string(across),
            "Cookies Down = " + std::to_string(down)};
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): see .clang-tidy
void DrawCookieSheet(TCanvas& canvas, std::int32_t W, std::int32_t L, std::int32_t pageWidth,
                     std::int32_t pageHeight, bool printTabs, const TNotifyEvent& OnColumnDone) {
    // With a step of zero the loops below would not end.
    if (W < 1 || L < 1)
        return;
    canvas.Pen().SetWidth(penWidthDots);
    // A cell is drawn only if it fits whole. With L = 900 on 2479 dots, x takes 0 and 900; at 1800
    // the cell would end at 2700, so there are two columns.
    for (std::int32_t x = 0; x + L <= pageWidth; x += L) {
        for (std::int32_t y = 0; y + W <= pageHeight; y += W) {
            canvas.BeginCell(x, y);
            DrawCookie(canvas, x, y, W, L, printTabs);
            canvas.EndCell();
        }
        if (OnColumnDone)
            OnColumnDone();
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): see .clang-tidy
void DrawCookie(TCanvas& canvas, std::int32_t Left, std::int32_t Top, std::int32_t W,
                std::int32_t L, bool printTabs) {
    const std::int32_t Right = Left + L;
    const std::int32_t Bottom = Top + W;
    const std::int32_t midX = Left + L / 2;
    const std::int32_t midY = Top + W / 2;
    const std::int32_t quarterY = Top + W / 4;
    // Tripling the rounded quarter keeps both offsets multiples of one step: W = 150 gives 37 and
    // 111.
    const std::int32_t threeQuartersY = Top + 3 * (W / 4);
    const std::int32_t tenthX = L / 10;
    const std::int32_t tenthY = W / 10;

    canvas.Pen().SetStyle(psDashDot);
    canvas.MoveTo(Left, midY);
    canvas.LineTo(midX, quarterY);
    canvas.LineTo(Right, midY);
    canvas.LineTo(midX, threeQuartersY);
    canvas.LineTo(Left, midY);

    canvas.Pen().SetStyle(psDash);
    canvas.MoveTo(midX, quarterY);
    canvas.LineTo(midX, threeQuartersY);

    // The oval in one counter-clockwise turn from the ray towards the top-left
    // corner; the stretches beside the lower corners are where the tabs fold.
    canvas.Pen().SetStyle(psSolid);
    // The first four numbers are the oval's box, the next two pairs the points whose rays from the
    // centre start and end the arc. Each arc starts on the ray where the one before ended, so the
    // five close the oval without gaps.
    canvas.Arc(Left, Top, Right, Bottom, Left, Top, Left, Bottom - tenthY);
    // Without tabs the pen stays solid and the oval looks unbroken.
    if (printTabs)
        canvas.Pen().SetStyle(psDot);
    canvas.Arc(Left, Top, Right, Bottom, Left, Bottom - tenthY, Left + tenthX, Bottom);
    canvas.Pen().SetStyle(psSolid);
    canvas.Arc(Left, Top, Right, Bottom, Left + tenthX, Bottom, Right - tenthX, Bottom);
    if (printTabs)
        canvas.Pen().SetStyle(psDot);
    canvas.Arc(Left, Top, Right, Bottom, Right - tenthX, Bottom, Right, Bottom - tenthY);
    canvas.Pen().SetStyle(psSolid);
    canvas.Arc(Left, Top, Right, Bottom, Right, Bottom - tenthY, Left, Top);

    if (!printTabs)
        return;
    // Each tab is two lines meeting in a lower corner of the cell. For L = W = 900 the left one
    // runs from 100 across and 168 up to the corner, then to 168 across and 100 up. They use the
    // solid pen of the last arc.
    const std::int32_t ninthX = L / 9;
    const std::int32_t ninthY = W / 9;
    const std::int32_t nineFortyEighthsX = 9 * L / 48;
    const std::int32_t nineFortyEighthsY = 9 * W / 48;
    canvas.MoveTo(Left + ninthX, Bottom - nineFortyEighthsY);
    canvas.LineTo(Left, Bottom);
    canvas.LineTo(Left + nineFortyEighthsX, Bottom - ninthY);
    canvas.MoveTo(Right - nineFortyEighthsX, Bottom - ninthY);
    canvas.LineTo(Right, Bottom);
    canvas.LineTo(Right - ninthX, Bottom - nineFortyEighthsY);
}
