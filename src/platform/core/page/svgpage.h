#pragma once

#include "platform/core/page/pageframe.h"
#include "platform/core/page/squareunits.h"
#include "platform/core/page/templatepage.h"

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

// A one-page SVG drawing from strokes in dots, as small as the PDF page: each distinct
// template is defined once and every equal cell uses it again, and strokes of one pen
// that follow each other are one path. The drawing is in the square units of the page's
// resolution (its dots where they are equal both ways) from the sheet's top-left corner;
// its size is the paper's in millimetres.
class SvgPage : public TemplatePage {
public:
    SvgPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title);

    // The whole file; the page takes no strokes after it.
    QByteArray Finish();

private:
    // Strokes written as paths, a new path where the pen changes.
    class Paths {
    public:
        void Add(const Stroke& stroke, const SquareUnits& units);
        QByteArray Take();

    private:
        void end();

        QByteArray out_;
        QByteArray data_;
        PenState pen_;
        bool open_ = false;
    };

    void Loose(const Stroke& stroke) override;
    void NewTemplate(int number, const std::vector<Stroke>& strokes) override;
    void Place(int number, TPoint origin) override;
    void endColumn();

    PageFrame frame_;
    SquareUnits units_;
    std::string title_;
    QByteArray defs_;
    QByteArray body_;
    Paths loose_;
    std::optional<int> column_; // the offset of the placements' column, while one is open
};
