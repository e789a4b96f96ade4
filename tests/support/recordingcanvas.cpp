/*
 * Turns each stroke that reaches DoLineTo or DoArc into text in calls, after whatever recordPen
 * finds changed in the pen. The pen is compared when something is drawn, so a colour set and set
 * back between two strokes leaves no line. Emptying calls forgets neither the last pen nor the
 * last line's end.
 */
#include "recordingcanvas.h"

QString RecordingCanvas::StyleName(TPenStyle style) {
    switch (style) {
    case psSolid:
        return "psSolid";
    case psDash:
        return "psDash";
    case psDot:
        return "psDot";
    case psDashDot:
        return "psDashDot";
    }
    return "?";
}

void RecordingCanvas::recordPen() {
    const TPen& pen = Pen();
    if (pen.Width() != drawnWith_.Width())
        calls << QString("Pen.Width=%1").arg(pen.Width());
    if (pen.Style() != drawnWith_.Style())
        calls << "Pen.Style=" + StyleName(pen.Style());
    if (pen.Color() != drawnWith_.Color())
        calls << QString("Pen.Color=%1").arg(pen.Color(), 6, 16, QChar('0'));
    drawnWith_ = pen;
}

void RecordingCanvas::DoLineTo(TPoint from, TPoint to) {
    recordPen();
    // An arc leaves lineEnd_ alone, so a line that goes on from the last line's end after an arc
    // gets no MoveTo.
    if (!lineEnd_ || !(*lineEnd_ == from))
        calls << QString("MoveTo %1,%2").arg(from.X).arg(from.Y);
    calls << QString("LineTo %1,%2 %3").arg(to.X).arg(to.Y).arg(StyleName(Pen().Style()));
    lineEnd_ = to;
}

void RecordingCanvas::DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    recordPen();
    calls << QString("Arc %1,%2,%3,%4 %5,%6 %7,%8 %9")
                 .arg(X1)
                 .arg(Y1)
                 .arg(X2)
                 .arg(Y2)
                 .arg(X3)
                 .arg(Y3)
                 .arg(X4)
                 .arg(Y4)
                 .arg(StyleName(Pen().Style()));
}
