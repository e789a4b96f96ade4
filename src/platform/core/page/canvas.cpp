/*
 * Keeps the current position and passes the drawing to the subclass.
 */
#include "platform/core/page/canvas.h"

void TCanvas::MoveTo(int X, int Y) {
    penPos_ = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    const TPoint from = penPos_;
    // Set before drawing, so PenPos already gives the line's end inside DoLineTo.
    penPos_ = {X, Y};
    DoLineTo(from, penPos_);
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DoArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
