/*
 * Keeps the pen and the current position, and passes the drawing on to the subclass's hooks; pen
 * changes reach PenChanged through a callback that holds this canvas's address.
 */
#include "platform/core/page/canvas.h"

void TPen::changed(TPenProperty what) {
    if (onChange_)
        onChange_(what);
}

void TPen::SetWidth(int dots) {
    width_ = dots;
    changed(TPenProperty::Width);
}

void TPen::SetStyle(TPenStyle style) {
    style_ = style;
    changed(TPenProperty::Style);
}

void TPen::SetColor(TColor color) {
    color_ = color;
    changed(TPenProperty::Color);
}

TCanvas::TCanvas() {
    pen_.SetOnChange([this](TPenProperty what) { PenChanged(what); });
}

void TCanvas::MoveTo(int X, int Y) {
    penPos_ = {X, Y};
    DoMoveTo(penPos_);
}

void TCanvas::LineTo(int X, int Y) {
    // The old position is saved first, because PenPos already gives the new end when DoLineTo
    // runs.
    const TPoint from = penPos_;
    penPos_ = {X, Y};
    DoLineTo(from, penPos_);
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DoArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}
