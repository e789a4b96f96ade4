#include "platform/core/paper.h"

#include <cmath>

PageFrame FrameFor(const Paper& paper, TPrinterOrientation orientation) {
    const QMarginsF& m = paper.marginsPoints;
    if (orientation != poLandscape)
        return {paper.key, false, paper.sizePoints, {m.left(), m.top()}};
    // CUPS turns a landscape sheet a quarter clockwise: the portrait's left edge on top,
    // its bottom edge on the left.
    return {paper.key, true, paper.sizePoints.transposed(), {m.bottom(), m.left()}};
}

void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation) {
    constexpr double pointsPerInch = 72;
    // A dot that the imageable area holds only in part is not printable.
    constexpr double roundingSlack = 1e-6;
    dc.page = FrameFor(paper, orientation);
    const QMarginsF& m = paper.marginsPoints;
    QSizeF area(paper.sizePoints.width() - m.left() - m.right(),
                paper.sizePoints.height() - m.top() - m.bottom());
    if (orientation == poLandscape)
        area.transpose();
    const auto dots = [&](double points, int dpi) {
        return dpi > 0 ? int(std::floor(points * dpi / pointsPerInch + roundingSlack)) : 0;
    };
    dc.horzResDots = dots(area.width(), dc.dpiX);
    dc.vertResDots = dots(area.height(), dc.dpiY);
}
