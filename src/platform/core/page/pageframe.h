#pragma once

#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <cmath>
#include <string>

inline constexpr double pointsPerInch = 72;
inline constexpr double millimetresPerInch = 25.4;

// The sheet as it is drawn on: turned to its orientation, in points exact to the
// printer's own description (Qt's page sizes keep whole points only), with the
// top-left corner of the printable area on it.
struct PageFrame {
    std::string paperKey;
    bool landscape = false;
    QSizeF sizePoints;
    QPointF originPoints;

    // The whole pixels that cover the sheet at dpi, rounded as rasterisers round it.
    QSize Pixels(int dpi) const {
        return QSize(int(std::lround(sizePoints.width() * dpi / pointsPerInch)),
                     int(std::lround(sizePoints.height() * dpi / pointsPerInch)));
    }

    bool operator==(const PageFrame& o) const {
        return paperKey == o.paperKey && landscape == o.landscape && sizePoints == o.sizePoints &&
               originPoints == o.originPoints;
    }
    bool operator!=(const PageFrame& o) const { return !(*this == o); }
};
