/*
 * Owns the painter target that the base canvas draws on; Detach releases the base before
 * destroying it, and Attach detaches first.
 */
#include "paintercanvas.h"

void PainterCanvas::Attach(QPaintDevice& device, int dpiX, int dpiY,
                           const QTransform& dotToDevice) {
    Detach();
    target_ = std::make_unique<PainterTarget>(device, dpiX, dpiY, dotToDevice);
    TargetCanvas::Attach(*target_);
}

void PainterCanvas::Detach() {
    TargetCanvas::Detach();
    target_.reset();
}
