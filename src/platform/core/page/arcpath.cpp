#include "platform/core/page/arcpath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double fullTurnDegrees = 360;
constexpr double quarterDegrees = 90;
constexpr double pi = 3.14159265358979323846;
// The control points' distance of a quarter circle of radius 1 drawn as one curve.
constexpr double kappa = 0.5522847498;

// The ray from the centre towards (dx, dy) meets an ellipse with half-axes a and b at
// this parametric angle; y grows downward on the page.
double rayAngleDegrees(double dx, double dy, double a, double b) {
    return std::atan2(-dy * a, dx * b) * 180 / pi;
}

// The curves decide as Qt's do, in the same steps: numbers equal to 12 significant
// digits, and points whose coordinates are, or within 1e-12 of a zero one. A line that
// would join two such points is left out.
bool nearlyZero(double d) {
    return std::abs(d) <= 1e-12;
}
bool relativelyEqual(double p, double q) {
    return std::abs(p - q) * 1e12 <= std::min(std::abs(p), std::abs(q));
}
bool nearlyEqual(double p, double q) {
    return (p == 0 || q == 0) ? nearlyZero(p - q) : relativelyEqual(p, q);
}
bool nearlyEqual(PathPoint p, PathPoint q) {
    return nearlyEqual(p.x, q.x) && nearlyEqual(p.y, q.y);
}

struct Box {
    double x, y, w, h;
};

struct Bezier {
    PathPoint p1, p2, p3, p4;

    // The part from 0 to t, with this curve left as the part from t to 1: de Casteljau.
    Bezier splitLeft(double t) {
        Bezier left;
        left.p1 = p1;
        left.p2 = {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
        left.p3 = {p2.x + t * (p3.x - p2.x), p2.y + t * (p3.y - p2.y)};
        p3 = {p3.x + t * (p4.x - p3.x), p3.y + t * (p4.y - p3.y)};
        p2 = {left.p3.x + t * (p3.x - left.p3.x), left.p3.y + t * (p3.y - left.p3.y)};
        left.p3 = {left.p2.x + t * (left.p3.x - left.p2.x),
                   left.p2.y + t * (left.p3.y - left.p2.y)};
        left.p4 = p1 = {left.p3.x + t * (p2.x - left.p3.x), left.p3.y + t * (p2.y - left.p3.y)};
        return left;
    }

    Bezier between(double t0, double t1) const {
        if (t0 == 0 && t1 == 1)
            return *this;
        Bezier rest = *this;
        rest.splitLeft(t0);
        return rest.splitLeft((t1 - t0) / (1 - t0));
    }
};

// The curve parameter of a quarter circle's curve at angle degrees (0 to 90) from its
// start: two Newton steps on its x and two on its y, averaged.
double curveParameterAt(double angle) {
    if (nearlyZero(angle))
        return 0;
    if (relativelyEqual(angle, quarterDegrees))
        return 1;
    const double radians = angle * (pi / 180);
    const double cosAngle = std::cos(radians);
    const double sinAngle = std::sin(radians);
    const auto xStep = [&](double t) {
        return ((((2 - 3 * kappa) * t + 3 * (kappa - 1)) * t) * t + 1 - cosAngle) /
               (((6 - 9 * kappa) * t + 6 * (kappa - 1)) * t);
    };
    const auto yStep = [&](double t) {
        return ((((3 * kappa - 2) * t - 6 * kappa + 3) * t + 3 * kappa) * t - sinAngle) /
               (((9 * kappa - 6) * t + 12 * kappa - 6) * t + 3 * kappa);
    };
    double tc = angle / quarterDegrees;
    tc -= xStep(tc);
    tc -= xStep(tc);
    double ts = tc;
    ts -= yStep(ts);
    ts -= yStep(ts);
    return 0.5 * (tc + ts);
}

// The point of the ellipse in box at the parametric angle degrees, on its curves.
PathPoint ellipsePoint(const Box& box, double degrees) {
    const double theta = degrees - fullTurnDegrees * std::floor(degrees / fullTurnDegrees);
    double t = theta / quarterDegrees;
    const int quadrant = int(t);
    t -= quadrant;
    t = curveParameterAt(quarterDegrees * t);
    if (quadrant & 1)
        t = 1 - t;
    // Bernstein weights of the quarter curve from (1, 0) to (0, 1).
    const double m = 1. - t;
    const double a = m * m * m;
    const double b = m * m * (3. * t);
    const double c = t * t * (3. * m);
    const double d = t * t * t;
    PathPoint p{a + b + c * kappa, d + c + b * kappa};
    if (quadrant == 1 || quadrant == 2)
        p.x = -p.x;
    if (quadrant == 0 || quadrant == 1)
        p.y = -p.y;
    const double w2 = box.w / 2;
    const double h2 = box.h / 2;
    return {box.x + box.w / 2 + w2 * p.x, box.y + box.h / 2 + h2 * p.y};
}

// The ellipse's four quarter curves, clockwise on the page from three o'clock: point 0,
// then three points a quarter.
std::array<PathPoint, 13> quarterPoints(const Box& r) {
    const double w2 = r.w / 2;
    const double w2k = w2 * kappa;
    const double h2 = r.h / 2;
    const double h2k = h2 * kappa;
    const double x = r.x;
    const double y = r.y;
    return {{{x + r.w, y + h2},
             {x + r.w, y + h2 + h2k},
             {x + w2 + w2k, y + r.h},
             {x + w2, y + r.h},
             {x + w2 - w2k, y + r.h},
             {x, y + h2 + h2k},
             {x, y + h2},
             {x, y + h2 - h2k},
             {x + w2 - w2k, y},
             {x + w2, y},
             {x + w2 + w2k, y},
             {x + r.w, y + h2 - h2k},
             {x + r.w, y + h2}}};
}

// Where an arc's curves begin, and the curves.
struct Curves {
    PathPoint begin;
    std::vector<PathCurve> curves;
};

// The curves of the sweep counter-clockwise from start, for a sweep of more than none
// and at most a full turn.
// The quarters that an arc crosses (segment 0 the first counter-clockwise from three
// o'clock), and where on the first and the last it starts and ends, as curve parameters.
struct Span {
    int startSegment;
    int endSegment;
    double startT;
    double endT;
};

Span spanOf(double start, double sweep) {
    Span span{int(std::floor(start / quarterDegrees)),
              int(std::floor((start + sweep) / quarterDegrees)), 0, 0};
    span.startT = (start - span.startSegment * quarterDegrees) / quarterDegrees;
    span.endT = (start + sweep - span.endSegment * quarterDegrees) / quarterDegrees;
    // No curve of nothing at either end.
    if (nearlyZero(span.startT - 1.0)) {
        span.startT = 0;
        ++span.startSegment;
    }
    if (nearlyZero(span.endT)) {
        span.endT = 1;
        --span.endSegment;
    }
    span.startT = curveParameterAt(span.startT * quarterDegrees);
    span.endT = curveParameterAt(span.endT * quarterDegrees);
    return span;
}

Curves curvesFor(const Box& box, double start, double sweep) {
    const std::array<PathPoint, 13> points = quarterPoints(box);
    Curves out;
    if (start == 0.0 && sweep == fullTurnDegrees) {
        for (std::size_t i = 12; i >= 3; i -= 3)
            out.curves.push_back({points[i - 1], points[i - 2], points[i - 3]});
        out.begin = points[12];
        return out;
    }
    const Span span = spanOf(start, sweep);
    const bool splitAtStart = !nearlyZero(span.startT);
    const bool splitAtEnd = !nearlyZero(span.endT - 1.0);
    const int end = span.endSegment + 1;
    // Quarter 0 runs from three o'clock clockwise; segment 0 counter-clockwise.
    const auto quarterStart = [](int segment) {
        const int quarter = 3 - ((segment % 4) + 4) % 4;
        return 3 * std::size_t(quarter);
    };
    if (span.startSegment == end) {
        out.begin = points[quarterStart(span.startSegment) + 3];
        return out;
    }
    out.begin = ellipsePoint(box, start);
    if (span.startSegment == span.endSegment && relativelyEqual(span.startT, span.endT))
        return out;
    for (int i = span.startSegment; i != end; ++i) {
        const std::size_t j = quarterStart(i);
        Bezier b{points[j + 3], points[j + 2], points[j + 1], points[j]};
        if (i == span.startSegment) {
            if (i == span.endSegment && splitAtEnd)
                b = b.between(span.startT, span.endT);
            else if (splitAtStart)
                b = b.between(span.startT, 1);
        } else if (i == span.endSegment && splitAtEnd) {
            b = b.between(0, span.endT);
        }
        out.curves.push_back({b.p2, b.p3, b.p4});
    }
    out.curves.back().end = ellipsePoint(box, start + sweep);
    return out;
}

} // namespace

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): see .clang-tidy
ArcSweep ArcSweepFor(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const double cx = (X1 + X2) / 2.0;
    const double cy = (Y1 + Y2) / 2.0;
    const double a = std::abs(X2 - X1) / 2.0;
    const double b = std::abs(Y2 - Y1) / 2.0;
    const double start = rayAngleDegrees(X3 - cx, Y3 - cy, a, b);
    const double end = rayAngleDegrees(X4 - cx, Y4 - cy, a, b);
    double span = std::fmod(end - start, fullTurnDegrees);
    if (span <= 0)
        span += fullTurnDegrees;
    return {start, span};
}

ArcPath ArcPathFor(const ArcSpec& a) {
    ArcPath path;
    const Box box{double(std::min(a.X1, a.X2)), double(std::min(a.Y1, a.Y2)),
                  double(std::abs(a.X2 - a.X1)), double(std::abs(a.Y2 - a.Y1))};
    if (box.w == 0 && box.h == 0)
        return path;
    const ArcSweep sweep = ArcSweepFor(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    path.empty = false;
    path.start = ellipsePoint(box, sweep.startDegrees);
    Curves curves = curvesFor(box, sweep.startDegrees, sweep.spanDegrees);
    PathPoint last = path.start;
    if (!nearlyEqual(curves.begin, last))
        path.lines.push_back(last = curves.begin);
    // A curve that is a point is left out.
    for (const PathCurve& curve : curves.curves) {
        if (nearlyEqual(last, curve.first) && nearlyEqual(curve.first, curve.second) &&
            nearlyEqual(curve.second, curve.end))
            continue;
        path.curves.push_back(curve);
        last = curve.end;
    }
    return path;
}
