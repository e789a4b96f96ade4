#include "platform/core/page/paintertarget.h"

#include <QColor>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double dashInches = 1.0 / 16;
constexpr double gapInches = 1.0 / 32;
constexpr double dotInches = 1.0 / 96;
constexpr double fullTurnDegrees = 360;
constexpr double pi = 3.14159265358979323846;

// The parametric angle at which the ray from the centre towards (dx, dy) meets an
// ellipse with half-axes a and b; y grows downward on the page.
double rayAngleDegrees(double dx, double dy, double a, double b) {
    return std::atan2(-dy * a, dx * b) * 180 / pi;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): see .clang-tidy
ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const double cx = (X1 + X2) / 2.0;
    const double cy = (Y1 + Y2) / 2.0;
    const double a = std::abs(X2 - X1) / 2.0;
    const double b = std::abs(Y2 - Y1) / 2.0;
    const double start = rayAngleDegrees(X3 - cx, Y3 - cy, a, b);
    const double end = rayAngleDegrees(X4 - cx, Y4 - cy, a, b);
    double span = std::fmod(end - start, fullTurnDegrees);
    if (span <= 0)
        span += fullTurnDegrees;
    return {start, span};
}

QPainterPath ArcPath(const ArcSpec& a) {
    const ArcSweep sweep = ArcSweepFor(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    const QRectF box = QRectF(QPointF(a.X1, a.Y1), QPointF(a.X2, a.Y2)).normalized();
    QPainterPath path;
    path.arcMoveTo(box, sweep.startDegrees);
    path.arcTo(box, sweep.startDegrees, sweep.spanDegrees);
    return path;
}

QVector<qreal> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots) {
    const double unitDots = penWidthDots > 0 ? penWidthDots : 1;
    const qreal dash = dashInches * dotsPerInch / unitDots;
    const qreal gap = gapInches * dotsPerInch / unitDots;
    const qreal dot = dotInches * dotsPerInch / unitDots;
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

PainterTarget::PainterTarget(QPaintDevice& device, int dpiX, int dpiY,
                             const QTransform& dotToDevice)
    : painter_(&device), units_(dpiX, dpiY) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setTransform(QTransform::fromScale(1 / units_.perDotX, 1 / units_.perDotY) *
                          dotToDevice);
}

PainterTarget::~PainterTarget() {
    End();
}

void PainterTarget::End() {
    if (painter_.isActive())
        painter_.end();
}

const QPen& PainterTarget::qtPen(const PenState& state) {
    if (penSet_ && state == penState_)
        return pen_;
    pen_ = QPen(QColor(GetRValue(state.color), GetGValue(state.color), GetBValue(state.color)));
    pen_.setWidth(state.width);
    pen_.setCapStyle(Qt::FlatCap);
    pen_.setJoinStyle(Qt::MiterJoin);
    const QVector<qreal> pattern = DashPatternFor(state.style, units_.perInch, state.width);
    if (pattern.isEmpty())
        pen_.setStyle(Qt::SolidLine);
    else
        pen_.setDashPattern(pattern);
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
    const QPainterPath dots = ArcPath(a);
    painter_.strokePath(square() ? dots
                                 : QTransform::fromScale(units_.perDotX, units_.perDotY).map(dots),
                        qtPen(pen));
}
