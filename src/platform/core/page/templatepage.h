#pragma once

#include "platform/core/page/stroketarget.h"

#include <map>
#include <vector>

// A page written as text that finds equal templates: the strokes from BeginCell to
// EndCell are kept relative to the cell's corner, and a template equal to an earlier
// one is only placed again. What a page writes is its subclass's.
class TemplatePage : public StrokeTarget {
public:
    // The box that holds everything a cell's strokes ink, mitred corners included, in
    // the cell's dots.
    struct Box {
        int left, top, right, bottom;
    };

    void Line(TPoint from, TPoint to, const PenState& pen) final;
    void Arc(const ArcSpec& arc, const PenState& pen) final;
    void BeginCell(TPoint origin) final;
    void EndCell() final;

    static Box InkBox(const std::vector<Stroke>& strokes);

protected:
    // A stroke drawn outside any cell, in page dots.
    virtual void Loose(const Stroke& stroke) = 0;
    // A template unlike any before it; the first is number 0.
    virtual void NewTemplate(int number, const std::vector<Stroke>& strokes) = 0;
    virtual void Place(int number, TPoint origin) = 0;

private:
    void add(Stroke stroke);

    bool inCell_ = false;
    TPoint origin_;
    std::vector<Stroke> cell_;
    std::map<std::vector<Stroke>, int> numbers_;
};
