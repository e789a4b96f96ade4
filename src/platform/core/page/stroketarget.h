#pragma once

#include "platform/core/page/graphics.h"

#include <tuple>

// A pen's settings as one stroke is drawn with them.
struct PenState {
    int width = 1; // dots
    TPenStyle style = psSolid;
    TColor color = clBlack;

    bool operator==(const PenState& o) const {
        return width == o.width && style == o.style && color == o.color;
    }
    bool operator!=(const PenState& o) const { return !(*this == o); }
};

// A canvas's Arc: the ellipse inscribed in (X1, Y1)-(X2, Y2), counter-clockwise from
// the ray through (X3, Y3) to the ray through (X4, Y4).
struct ArcSpec {
    int X1, Y1, X2, Y2, X3, Y3, X4, Y4;
};

// One line or arc as the pages keep it: a line's ends are points' X1, Y1 and X2, Y2,
// and its other points 0.
struct Stroke {
    enum Kind { line, arc };
    Kind kind = line;
    ArcSpec points{};
    PenState pen;

    static Stroke Line(TPoint from, TPoint to, const PenState& pen) {
        return {line, {from.X, from.Y, to.X, to.Y, 0, 0, 0, 0}, pen};
    }
    static Stroke Arc(const ArcSpec& points, const PenState& pen) { return {arc, points, pen}; }

    // Strokes compare member by member: templates of equal strokes in the same order
    // are one template.
    auto Tied() const {
        const ArcSpec& p = points;
        return std::tie(kind, p.X1, p.Y1, p.X2, p.Y2, p.X3, p.Y3, p.X4, p.Y4, pen.width, pen.style,
                        pen.color);
    }
    bool operator==(const Stroke& o) const { return Tied() == o.Tied(); }
    bool operator<(const Stroke& o) const { return Tied() < o.Tied(); }
};

// Where a canvas's strokes end up: a page of a document, an image, a picture.
// Coordinates are device dots from the top-left of the printable area.
class StrokeTarget {
public:
    virtual ~StrokeTarget() = default;
    virtual void Line(TPoint from, TPoint to, const PenState& pen) = 0;
    virtual void Arc(const ArcSpec& arc, const PenState& pen) = 0;
    // The strokes from BeginCell to EndCell are one template with its corner at origin.
    virtual void BeginCell(TPoint origin) { (void)origin; }
    virtual void EndCell() {}
};
