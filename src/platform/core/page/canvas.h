#pragma once

#include "platform/core/page/graphics.h"

// A surface in device dots with a pen and a current position.
// The public calls keep the position; the drawing itself is the subclass's.
class TCanvas {
public:
    TCanvas() = default;
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return pen_; }
    const TPen& Pen() const { return pen_; }
    TPoint PenPos() const { return penPos_; }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    // The part of the ellipse inscribed in (X1, Y1)-(X2, Y2) that runs counter-clockwise
    // on the page from the ray through (X3, Y3) to the ray through (X4, Y4), both rays
    // leaving the box's centre. The current position is neither used nor moved.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

    // What is drawn from BeginCell to EndCell is one template whose top-left corner is
    // (X, Y): a surface may draw equal templates once and place them again.
    void BeginCell(int X, int Y) { DoBeginCell({X, Y}); }
    void EndCell() { DoEndCell(); }

protected:
    virtual void DoLineTo(TPoint from, TPoint to) = 0;
    virtual void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) = 0;
    virtual void DoBeginCell(TPoint origin) { (void)origin; }
    virtual void DoEndCell() {}

private:
    TPen pen_;
    TPoint penPos_;
};
