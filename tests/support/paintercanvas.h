#pragma once

#include "platform/core/page/paintertarget.h"
#include "platform/core/page/targetcanvas.h"

#include <QTransform>
#include <memory>

class QPaintDevice;

// A canvas that draws through QPainter on one paint device at a time, for tests that
// look at the pixels a canvas's strokes make.
class PainterCanvas : public TargetCanvas {
public:
    void Attach(QPaintDevice& device, int dpiX, int dpiY, const QTransform& dotToDevice = {});
    void Detach();

private:
    std::unique_ptr<PainterTarget> target_;
};
