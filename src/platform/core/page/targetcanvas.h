#pragma once

#include "platform/core/page/canvas.h"
#include "platform/core/page/stroketarget.h"

// A canvas that hands each stroke, with the pen it is drawn in, to a target. The pen
// belongs to the canvas and keeps its settings while targets come and go; without
// a target nothing is drawn.
class TargetCanvas : public TCanvas {
public:
    void Attach(StrokeTarget& target) { target_ = &target; }
    void Detach() { target_ = nullptr; }
    bool Attached() const { return target_ != nullptr; }

protected:
    void DoLineTo(TPoint from, TPoint to) override;
    void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void DoBeginCell(TPoint origin) override;
    void DoEndCell() override;

private:
    PenState penState() const { return {Pen().Width(), Pen().Style(), Pen().Color()}; }

    StrokeTarget* target_ = nullptr;
};
