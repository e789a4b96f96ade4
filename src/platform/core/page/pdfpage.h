#pragma once

#include "platform/core/page/pageframe.h"
#include "platform/core/page/squareunits.h"
#include "platform/core/page/templatepage.h"

#include <QByteArray>
#include <string>
#include <vector>

// A one-page PDF written from strokes in printer dots. A pen's state goes out only
// when it changes, and a template drawn between BeginCell and EndCell goes out once,
// as a form that every equal template on the page places again: a sheet of equal
// templates costs one template and a placement per cell.
class PdfPage : public TemplatePage {
public:
    // The dots lie dpiX to the inch across and dpiY (dpiX when not above 0) down, from
    // the top-left corner of the frame's printable area.
    PdfPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title);

    // The whole file; the page takes no strokes after it.
    QByteArray Finish();

    // What a content stream has set so far.
    struct StreamState {
        PenState pen;
        bool penSet = false;
        bool pathOpen = false;
    };

private:
    void Loose(const Stroke& stroke) override;
    void NewTemplate(int number, const std::vector<Stroke>& strokes) override;
    void Place(int form, TPoint origin) override;

    QSizeF sizePoints_;
    SquareUnits units_;
    std::string title_;
    QByteArray content_;
    StreamState page_;
    std::vector<QByteArray> forms_; // each form's content
    std::vector<Box> bbox_;         // each form's extent in its own dots
};
