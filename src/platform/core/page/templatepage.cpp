/*
 * Collects a cell's strokes relative to its origin and, when the cell ends, looks the whole list
 * up in numbers_. Only an unknown list goes to NewTemplate, always before the Place that refers to
 * it. Strokes outside a cell go straight to Loose.
 */
#include "platform/core/page/templatepage.h"

#include <algorithm>
#include <climits>

void TemplatePage::add(Stroke stroke) {
    if (!inCell_) {
        Loose(stroke);
        return;
    }
    ArcSpec& p = stroke.points;
    p.X1 -= origin_.X;
    p.Y1 -= origin_.Y;
    p.X2 -= origin_.X;
    p.Y2 -= origin_.Y;
    // A line uses only the first two points, so the others are left as they came.
    if (stroke.kind == Stroke::arc) {
        p.X3 -= origin_.X;
        p.Y3 -= origin_.Y;
        p.X4 -= origin_.X;
        p.Y4 -= origin_.Y;
    }
    cell_.push_back(stroke);
}

void TemplatePage::Line(TPoint from, TPoint to, const PenState& pen) {
    add(Stroke::Line(from, to, pen));
}

void TemplatePage::Arc(const ArcSpec& a, const PenState& pen) {
    add(Stroke::Arc(a, pen));
}

void TemplatePage::BeginCell(TPoint origin) {
    // A cell still open is finished and placed before its strokes and origin are replaced.
    EndCell();
    inCell_ = true;
    origin_ = origin;
    cell_.clear();
}

void TemplatePage::EndCell() {
    if (!inCell_)
        return;
    inCell_ = false;
    if (cell_.empty())
        return;
    auto found = numbers_.find(cell_);
    if (found == numbers_.end()) {
        // The map's size before the insertion is the next free number.
        const int number = int(numbers_.size());
        NewTemplate(number, cell_);
        found = numbers_.emplace(cell_, number).first;
    }
    Place(found->second, origin_);
}

TemplatePage::Box TemplatePage::InkBox(const std::vector<Stroke>& strokes) {
    // The box starts inside out, so the first stroke sets all four edges; without strokes it stays
    // so.
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Stroke& s : strokes) {
        // A mitred corner reaches at most the pen's width past its point; an arc stays
        // within the box of its ellipse, its first two points.
        const int reach = 2 * std::max(s.pen.width, 1) + 1;
        const ArcSpec& p = s.points;
        box = {std::min({box.left, p.X1 - reach, p.X2 - reach}),
               std::min({box.top, p.Y1 - reach, p.Y2 - reach}),
               std::max({box.right, p.X1 + reach, p.X2 + reach}),
               std::max({box.bottom, p.Y1 + reach, p.Y2 + reach})};
    }
    return box;
}
