#include "platform/core/page/templatepage.h"

#include <algorithm>
#include <climits>

void TemplatePage::add(Stroke stroke) {
    if (!inCell_) {
        Loose(stroke);
        return;
    }
    const int points = stroke[kindAt] == arcStroke ? 4 : 2;
    for (int p = 0; p < points; ++p) {
        stroke[x1At + 2 * p] -= origin_.X;
        stroke[y1At + 2 * p] -= origin_.Y;
    }
    cell_.push_back(stroke);
}

void TemplatePage::Line(TPoint from, TPoint to, const PenState& pen) {
    add({lineStroke, from.X, from.Y, to.X, to.Y, 0, 0, 0, 0, pen.width, pen.style, int(pen.color)});
}

void TemplatePage::Arc(const ArcSpec& a, const PenState& pen) {
    add({arcStroke, a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4, pen.width, pen.style,
         int(pen.color)});
}

void TemplatePage::BeginCell(TPoint origin) {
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
        const int number = int(numbers_.size());
        NewTemplate(number, cell_);
        found = numbers_.emplace(cell_, number).first;
    }
    Place(found->second, origin_);
}

PenState TemplatePage::PenOf(const Stroke& s) {
    return {s[widthAt], TPenStyle(s[styleAt]), TColor(s[colorAt])};
}

ArcSpec TemplatePage::ArcOf(const Stroke& s) {
    return {s[x1At], s[y1At], s[x2At], s[y2At], s[x3At], s[y3At], s[x4At], s[y4At]};
}

std::array<int, 4> TemplatePage::InkBox(const std::vector<Stroke>& strokes) {
    std::array<int, 4> box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Stroke& s : strokes) {
        // A mitred corner reaches at most the pen's width past its point.
        const int reach = 2 * std::max(s[widthAt], 1) + 1;
        box = {std::min({box[0], s[x1At] - reach, s[x2At] - reach}),
               std::min({box[1], s[y1At] - reach, s[y2At] - reach}),
               std::max({box[2], s[x1At] + reach, s[x2At] + reach}),
               std::max({box[3], s[y1At] + reach, s[y2At] + reach})};
    }
    return box;
}
