#pragma once

#include "platform/core/page/squareunits.h"
#include "platform/core/page/targetcanvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

class QPaintDevice;

// The arc as a painter path of the pages' own curves (ArcPathFor), in dots.
QPainterPath ArcPainterPath(const ArcSpec& arc);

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
    const QPen& qtPen(const PenState& state);
    bool square() const { return units_.perDotX == 1 && units_.perDotY == 1; }

    QPainter painter_;
    SquareUnits units_;
    PenState penState_;
    QPen pen_;
    bool penSet_ = false;
};
