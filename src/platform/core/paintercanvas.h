#pragma once

#include "canvas.h"

#include <QPainter>
#include <QTransform>
#include <QVector>
#include <memory>

class QPaintDevice;

// Where an arc of a canvas runs, in the parametric angles that QPainterPath takes:
// degrees, counter-clockwise as seen on the page, 0 at three o'clock.
struct ArcSweep {
    double startDegrees = 0;
    double spanDegrees = 0;
};
ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

// The dash pattern of a pen style in units of the pen's width, as QPen takes it.
// The lengths are physical, so a sheet looks the same at every resolution.
QVector<qreal> DashPatternFor(TPenStyle style, int dotsPerInch, int penWidthDots);

// A canvas that draws through QPainter on a paint device, one unit a device dot,
// origin at the top-left of the printable area. The pen belongs to the canvas and
// keeps its settings while devices come and go.
class PainterCanvas : public TCanvas {
public:
    PainterCanvas() = default;
    ~PainterCanvas() override;

    // Starts painting on device. dotToDevice maps canvas dots to the device's
    // coordinates (for printers whose resolutions across and down differ).
    void Attach(QPaintDevice& device, int dotsPerInch, const QTransform& dotToDevice = {});
    // Ends painting; the device then holds everything drawn.
    void Detach();
    bool Attached() const { return painter_ != nullptr; }

protected:
    void DoLineTo(TPoint from, TPoint to) override;
    void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;

private:
    QPen qtPen() const;

    std::unique_ptr<QPainter> painter_;
    int dotsPerInch_ = 0;
};
