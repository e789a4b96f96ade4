#include "platform/core/paper.h"

#include "platform/core/errors.h"

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr double hundredthsPerMillimetre = 100;
constexpr double hundredthsPerInch = 2540;

// What a print service reports is outside input. Bounds that real printers keep within,
// with room to spare, so that no later count or product of dots can overflow:
constexpr int maxDotsPerInch = 9600; // the finest that printers offer
constexpr double maxSidePoints = PointsOf(10000, LengthUnit::Millimetre); // longer than any roll
constexpr double marginSlackPoints = 1; // an area a rounding beyond the paper

std::string pointsText(double width, double height) {
    char text[96];
    std::snprintf(text, sizeof text, "%g x %g points", width, height);
    return text;
}

bool sideOk(double points) {
    return std::isfinite(points) && points > 0 && points <= maxSidePoints;
}

bool marginOk(double points) {
    return std::isfinite(points) && points >= -marginSlackPoints;
}

// Fails the read with what was impossible; a resolution of 0 is left to the counts,
// which give "Division by zero".
void checkReported(const Paper& paper, const QSizeF& area, int dpiX, int dpiY) {
    if (dpiX < 0 || dpiY < 0 || dpiX > maxDotsPerInch || dpiY > maxDotsPerInch)
        throw EPrinter("The printer reports an impossible resolution: " + std::to_string(dpiX) +
                       " x " + std::to_string(dpiY) + " dpi");
    const QSizeF& size = paper.sizePoints;
    if (!sideOk(size.width()) || !sideOk(size.height()))
        throw EPrinter("The printer reports an impossible paper: " +
                       pointsText(size.width(), size.height()));
    const QMarginsF& m = paper.marginsPoints;
    if (!marginOk(m.left()) || !marginOk(m.top()) || !marginOk(m.right()) ||
        !marginOk(m.bottom()) || !(area.width() > 0) || !(area.height() > 0))
        throw EPrinter("The printer reports an impossible printable area: " +
                       pointsText(area.width(), area.height()));
}

} // namespace

bool PossibleSize(const QSizeF& points) {
    return sideOk(points.width()) && sideOk(points.height());
}

PageFrame FrameFor(const Paper& paper, TPrinterOrientation orientation) {
    const QMarginsF& m = paper.marginsPoints;
    if (orientation != poLandscape)
        return {paper.key, false, paper.sizePoints, {m.left(), m.top()}};
    // Plus90: the portrait's left edge on top, its bottom edge on the left. Minus90:
    // its right edge on top, its top edge on the left.
    const QPointF origin = paper.landscapeTurn == LandscapeTurn::Plus90
                               ? QPointF(m.bottom(), m.left())
                               : QPointF(m.top(), m.right());
    return {paper.key, true, paper.sizePoints.transposed(), origin};
}

void SetPaper(DeviceContext& dc, const Paper& paper, TPrinterOrientation orientation) {
    // A dot that the imageable area holds only in part is not printable.
    constexpr double roundingSlack = 1e-6;
    dc.page = FrameFor(paper, orientation);
    const QMarginsF& m = paper.marginsPoints;
    QSizeF area(paper.sizePoints.width() - m.left() - m.right(),
                paper.sizePoints.height() - m.top() - m.bottom());
    if (orientation == poLandscape) {
        area.transpose();
        std::swap(dc.dpiX, dc.dpiY);
    }
    checkReported(paper, area, dc.dpiX, dc.dpiY);
    const auto dots = [&](double points, int dpi) {
        return dpi > 0 ? int(std::floor(points * dpi / pointsPerInch + roundingSlack)) : 0;
    };
    dc.horzResDots = dots(area.width(), dc.dpiX);
    dc.vertResDots = dots(area.height(), dc.dpiY);
}

double PointsOfHundredthsMm(int hundredths, LengthUnit definedIn) {
    return PointsOf(definedIn == LengthUnit::Inch ? hundredths / hundredthsPerInch
                                                  : hundredths / hundredthsPerMillimetre,
                    definedIn);
}

std::string SystemPaperName() {
    const QString size = qEnvironmentVariable("PAPERSIZE").trimmed();
    if (!size.isEmpty())
        return size.toStdString();
    const QString named = qEnvironmentVariable("PAPERCONF");
    QFile file(named.isEmpty() ? QStringLiteral("/etc/papersize") : named);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromLocal8Bit(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            return line.section(' ', 0, 0, QString::SectionSkipEmpty).toStdString();
    }
    return {};
}
