#pragma once

#include "platform/core/page/canvas.h"

#include <QString>
#include <QStringList>

// A canvas that keeps every call and every pen assignment, one line each:
//   "Pen.Width=2", "Pen.Style=psDashDot", "Pen.Color=#0000ff",
//   "MoveTo 0,450", "LineTo 450,225", "Arc 0,0,900,900 0,0 0,810 psSolid".
// Drawing lines carry the style they are drawn in.
class RecordingCanvas : public TCanvas {
public:
    QStringList calls;

    static QString StyleName(TPenStyle style);

protected:
    void DoMoveTo(TPoint to) override;
    void DoLineTo(TPoint from, TPoint to) override;
    void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void PenChanged(TPenProperty what) override;
};
