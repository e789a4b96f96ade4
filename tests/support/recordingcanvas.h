#pragma once

#include "platform/core/page/canvas.h"

#include <QString>
#include <QStringList>
#include <optional>

// A canvas that keeps what is drawn on it, one line each, as a plotter would take it:
//   "MoveTo 0,450" where a line starts away from where the last one ended,
//   "LineTo 450,225 psDashDot", "Arc 0,0,900,900 0,0 0,810 psSolid",
// each drawing line with the style it is drawn in, and before it what of its pen differs
// from the last one drawn with (from the pen a canvas starts with, for the first):
//   "Pen.Width=2", "Pen.Style=psDashDot", "Pen.Color=ff0000" (blue, as TColor keeps it).
class RecordingCanvas : public TCanvas {
public:
    QStringList calls;

    static QString StyleName(TPenStyle style);

protected:
    void DoLineTo(TPoint from, TPoint to) override;
    void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;

private:
    void recordPen();

    TPen drawnWith_;
    std::optional<TPoint> lineEnd_;
};
