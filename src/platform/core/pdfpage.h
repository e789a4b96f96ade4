#pragma once

#include "pageframe.h"
#include "stroketarget.h"

#include <QByteArray>
#include <array>
#include <map>
#include <string>
#include <vector>

// A one-page PDF written from strokes in printer dots. A pen's state goes out only
// when it changes, and a template drawn between BeginCell and EndCell goes out once,
// as a form that every equal template on the page places again: a sheet of equal
// templates costs one template and a placement per cell.
class PdfPage : public StrokeTarget {
public:
    // The dots lie dpiX to the inch across and dpiY (dpiX when not above 0) down, from
    // the top-left corner of the frame's printable area.
    PdfPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title);

    void Line(TPoint from, TPoint to, const PenState& pen) override;
    void Arc(const ArcSpec& arc, const PenState& pen) override;
    void BeginCell(TPoint origin) override;
    void EndCell() override;

    // The whole file; the page takes no strokes after it.
    QByteArray Finish();

    // A stroke as kept for comparing templates: its kind, eight coordinates, its pen.
    using Stroke = std::array<int, 12>;

    // What a content stream has set so far.
    struct StreamState {
        PenState pen;
        bool penSet = false;
        bool pathOpen = false;
    };

private:
    void add(Stroke stroke);

    QSizeF sizePoints_;
    int dpiX_;
    std::string title_;
    QByteArray content_;
    StreamState page_;

    bool inCell_ = false;
    TPoint origin_;
    std::vector<Stroke> cell_;
    std::map<std::vector<Stroke>, int> formIndex_;
    std::vector<QByteArray> forms_;        // each form's content
    std::vector<std::array<int, 4>> bbox_; // each form's extent in its own dots
};
