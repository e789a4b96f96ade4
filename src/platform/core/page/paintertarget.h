#pragma once

#include "platform/core/page/squareunits.h"
#include "platform/core/page/targetcanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QVector>

class QPaintDevice;

// Where an arc of a canvas runs, in the parametric angles that QPainterPath takes:
// degrees, counter-clockwise as seen on the page, 0 at three o'clock.
struct ArcSweep {
    double startDegrees = 0;
    double spanDegrees = 0;
};
ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
// The arc as a path of cubic curves, in dots.
QPainterPath ArcPath(const ArcSpec& arc);

// The dash pattern of a pen style in units of the pen's width, as QPen takes it, for a
// page of dotsPerInch square units: the lengths are physical, so a sheet looks the same
// at every resolution, and in every direction where its units are square (SquareUnits).
QVector<qreal> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots);

// Strokes drawn through QPainter on a paint device, in dots dpiX to the inch across and
// dpiY down. Painting ends with End or when the target goes; the device then holds
// everything drawn.
class PainterTarget : public StrokeTarget {
public:
    // dotToDevice maps dots to the device's coordinates. Where the dots differ across
    // and down, the painter draws in the page's square units, so that a dash is as long
    // either way.
    PainterTarget(QPaintDevice& device, int dpiX, int dpiY, const QTransform& dotToDevice = {});
    ~PainterTarget() override;
    PainterTarget(const PainterTarget&) = delete;
    PainterTarget& operator=(const PainterTarget&) = delete;

    void Line(TPoint from, TPoint to, const PenState& pen) override;
    void Arc(const ArcSpec& arc, const PenState& pen) override;
    void End();

private:
    const QPen& qtPen(const PenState& pen);
    bool square() const { return units_.perDotX == 1 && units_.perDotY == 1; }

    QPainter painter_;
    SquareUnits units_;
    PenState penState_;
    QPen pen_;
    bool penSet_ = false;
};
