/*
 * Forwards the canvas's drawing hooks to a target, reading the pen anew for each stroke, so a pen
 * change affects only later strokes.
 */
#include "platform/core/page/targetcanvas.h"

void TargetCanvas::DoLineTo(TPoint from, TPoint to) {
    if (target_)
        target_->Line(from, to, penState());
}

void TargetCanvas::DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    if (target_)
        target_->Arc({X1, Y1, X2, Y2, X3, Y3, X4, Y4}, penState());
}

void TargetCanvas::DoBeginCell(TPoint origin) {
    if (target_)
        target_->BeginCell(origin);
}

void TargetCanvas::DoEndCell() {
    if (target_)
        target_->EndCell();
}
