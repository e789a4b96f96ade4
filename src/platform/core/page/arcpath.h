#pragma once

#include "platform/core/page/stroketarget.h"

#include <vector>

// Where an arc of a canvas runs, in parametric angles: degrees, counter-clockwise as
// seen on the page, 0 at three o'clock.
struct ArcSweep {
    double startDegrees = 0;
    double spanDegrees = 0;
};
ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);

// A point of a path, in dots.
struct PathPoint {
    double x = 0;
    double y = 0;
};

// A cubic Bézier curve from the point before it: two control points and its end.
struct PathCurve {
    PathPoint first, second, end;
};

// An arc as the pages draw it: from start, a line where the curves begin elsewhere, then
// cubic curves of at most a quarter of the ellipse each. These are the curves that
// Qt's QPainterPath makes of arcMoveTo and arcTo (the curves of a Bézier circle, kappa
// 0.5522847498), to the last bit, so that every page draws the same outline. Empty
// where the arc's box is a point.
struct ArcPath {
    bool empty = true;
    PathPoint start;
    std::vector<PathPoint> lines; // none, or the one to where the curves begin
    std::vector<PathCurve> curves;
};
ArcPath ArcPathFor(const ArcSpec& arc);
