/*
 * Draws a canvas's lines and arcs through a QPainter that lives from Attach to Detach. Each stroke
 * gets a QPen built from the canvas's current pen, with dashes from DashPatternFor, and arcs first
 * have their corner and ray points turned into angles by ArcSweepFor.
 */
#include "paintercanvas.h"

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
    // With a = 200 and b = 100, the ray towards (100, -100) gives atan2(20000, 10000), about 63.4
    // degrees, though it rises at 45 on the page.
    return std::atan2(-dy * a, dx * b) * 180 / pi;
}

} // namespace

ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const double cx = (X1 + X2) / 2.0;
    const double cy = (Y1 + Y2) / 2.0;
    const double a = std::abs(X2 - X1) / 2.0;
    const double b = std::abs(Y2 - Y1) / 2.0;
    const double start = rayAngleDegrees(X3 - cx, Y3 - cy, a, b);
    const double end = rayAngleDegrees(X4 - cx, Y4 - cy, a, b);
    // fmod keeps the sign, so a start of 90 and an end of 0 give -90, which becomes 270. Equal
    // angles give 0 and so the full ellipse.
    double span = std::fmod(end - start, fullTurnDegrees);
    if (span <= 0)
        span += fullTurnDegrees;
    return {start, span};
}

QVector<qreal> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots) {
    // Dividing by the width keeps the physical length: at 600 dpi a dash is 37.5 dots, which is
    // 12.5 units of a pen 3 wide. A width of 0 counts as 1.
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

PainterCanvas::~PainterCanvas() {
    Detach();
}

void PainterCanvas::Attach(QPaintDevice& device, int dotsPerInch, const QTransform& dotToDevice) {
    // The old painter must end first, as Qt lets only one painter at a time work on a device.
    Detach();
    painter_ = std::make_unique<QPainter>(&device);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setTransform(dotToDevice);
    dotsPerInch_ = dotsPerInch;
}

void PainterCanvas::Detach() {
    if (painter_)
        painter_->end();
    painter_.reset();
}

QPen PainterCanvas::qtPen() const {
    const TColor c = Pen().Color();
    QPen pen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    pen.setWidth(Pen().Width());
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QVector<qreal> pattern = DashPatternFor(Pen().Style(), dotsPerInch_, Pen().Width());
    if (pattern.isEmpty())
        pen.setStyle(Qt::SolidLine);
    else
        pen.setDashPattern(pattern);
    return pen;
}

void PainterCanvas::DoLineTo(TPoint from, TPoint to) {
    if (!painter_)
        return;
    painter_->setPen(qtPen());
    painter_->drawLine(from.X, from.Y, to.X, to.Y);
}

void PainterCanvas::DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    if (!painter_)
        return;
    const ArcSweep sweep = ArcSweepFor(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    // The corners may come in any order; normalized gives a box of positive width and height.
    const QRectF box = QRectF(QPointF(X1, Y1), QPointF(X2, Y2)).normalized();
    QPainterPath path;
    // Without this move, arcTo would draw a line from the path's current point to the start of the
    // arc.
    path.arcMoveTo(box, sweep.startDegrees);
    path.arcTo(box, sweep.startDegrees, sweep.spanDegrees);
    painter_->strokePath(path, qtPen());
}
