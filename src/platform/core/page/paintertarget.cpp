/*
 * Draws each line or arc at once through a QPainter that is active from construction until End.
 * Coordinates arrive in dots, are scaled to the page's square units, and the painter's transform
 * takes them on to the device. Line and Arc share one cached pen, and after End both do nothing.
 */
#include "platform/core/page/paintertarget.h"

#include "platform/core/page/arcpath.h"
#include "platform/core/page/dashpattern.h"

#include <QColor>
#include <QPainterPath>

QPainterPath ArcPainterPath(const ArcSpec& arc) {
    const ArcPath arcPath = ArcPathFor(arc);
    QPainterPath path;
    if (arcPath.empty)
        return path;
    path.moveTo(arcPath.start.x, arcPath.start.y);
    for (const PathPoint& p : arcPath.lines)
        path.lineTo(p.x, p.y);
    for (const PathCurve& c : arcPath.curves)
        path.cubicTo(c.first.x, c.first.y, c.second.x, c.second.y, c.end.x, c.end.y);
    return path;
}

PainterTarget::PainterTarget(QPaintDevice& device, int dpiX, int dpiY,
                             const QTransform& dotToDevice)
    : painter_(&device), units_(dpiX, dpiY) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // The left factor applies first: units go back to dots, then dots to the device. At 1440 x 720
    // dpi, dot 1440 across is unit 720, and the scale of 2 restores 1440.
    painter_.setTransform(QTransform::fromScale(1 / units_.perDotX, 1 / units_.perDotY) *
                          dotToDevice);
}

PainterTarget::~PainterTarget() {
    End();
}

void PainterTarget::End() {
    // Lets End be called by hand and again by the destructor.
    if (painter_.isActive())
        painter_.end();
}

const QPen& PainterTarget::qtPen(const PenState& state) {
    // penSet_ is needed because a first pen of width 1, solid and black equals the default
    // penState_, although pen_ has not been built yet.
    if (penSet_ && state == penState_)
        return pen_;
    pen_ = QPen(QColor(GetRValue(state.color), GetGValue(state.color), GetBValue(state.color)));
    pen_.setWidth(state.width);
    // Flat caps add nothing to the ends, so dashes and gaps keep the lengths of the pattern.
    pen_.setCapStyle(Qt::FlatCap);
    pen_.setJoinStyle(Qt::MiterJoin);
    const std::vector<double> pattern = DashPatternFor(state.style, units_.perInch, state.width);
    if (pattern.empty())
        pen_.setStyle(Qt::SolidLine);
    else
        pen_.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    penState_ = state;
    penSet_ = true;
    return pen_;
}

void PainterTarget::Line(TPoint from, TPoint to, const PenState& pen) {
    if (!painter_.isActive())
        return;
    painter_.setPen(qtPen(pen));
    if (square())
        painter_.drawLine(from.X, from.Y, to.X, to.Y);
    else
        painter_.drawLine(QLineF(from.X * units_.perDotX, from.Y * units_.perDotY,
                                 to.X * units_.perDotX, to.Y * units_.perDotY));
}

void PainterTarget::Arc(const ArcSpec& a, const PenState& pen) {
    if (!painter_.isActive())
        return;
    const QPainterPath dots = ArcPainterPath(a);
    // The path itself is mapped to square units, not the pen, so the stroke is equally wide in
    // every direction. An empty path draws nothing.
    painter_.strokePath(square() ? dots
                                 : QTransform::fromScale(units_.perDotX, units_.perDotY).map(dots),
                        qtPen(pen));
}
