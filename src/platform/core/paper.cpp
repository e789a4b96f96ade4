#include "paper.h"

#include <QString>
#include <cmath>

QPageLayout PageLayoutFor(const Paper& paper, TPrinterOrientation orientation) {
    const QPageSize size(paper.sizePoints, QPageSize::Point, QString::fromStdString(paper.key),
                         QPageSize::ExactMatch);
    const QMarginsF& m = paper.marginsPoints;
    // CUPS turns a landscape sheet a quarter clockwise: the portrait's left edge on top.
    const QMarginsF margins =
        orientation == poLandscape ? QMarginsF(m.bottom(), m.left(), m.top(), m.right()) : m;
    return QPageLayout(size,
                       orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Point, QMarginsF());
}

void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation) {
    constexpr double pointsPerInch = 72;
    // A dot that the imageable area holds only in part is not printable.
    constexpr double roundingSlack = 1e-6;
    dc.layout = PageLayoutFor(paper, orientation);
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
