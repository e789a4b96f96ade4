/*
 * Builds a one-page PDF in memory. Strokes outside cells go into content_ through StrokeWriter,
 * while a cell's strokes are gathered relative to its origin and become a form, written once and
 * then placed by number for each equal cell. page_ remembers the pen and the open path of content_
 * between calls, so the short-lived writers continue one another. Finish closes the last cell and
 * path, compresses the streams and lays out the numbered objects with their cross-reference table.
 */
#include "pdfpage.h"

#include "paintercanvas.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

enum Kind { lineStroke, arcStroke };
// Where a stroke keeps what.
enum Field { kindAt, x1At, y1At, x2At, y2At, x3At, y3At, x4At, y4At, widthAt, styleAt, colorAt };

// Qt's pen: flat caps, mitred joins cut at twice the width.
constexpr char fixedPenState[] = "0 J 0 j 2 M\n";
constexpr double pointsPerInch = 72;
constexpr int compressionLevel = 6;

// Writes a number and the space that parts it from what follows, never with an exponent, which PDF
// does not allow.
void number(QByteArray& out, double value, int decimals = 4) {
    char text[48];
    const double rounded = std::round(value);
    std::to_chars_result end{};
    // The upper bound keeps the cast to long long within range.
    if (std::abs(value - rounded) < 1e-9 && std::abs(rounded) < 1e15) {
        end = std::to_chars(text, text + sizeof text, static_cast<long long>(rounded));
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        // Trailing zeros go, then a bare point: 12.5000 becomes 12.5, and 0.0000 becomes 0. The
        // point stops the loop, so decimals must be at least 1.
        while (end.ptr[-1] == '0')
            --end.ptr;
        if (end.ptr[-1] == '.')
            --end.ptr;
    }
    out.append(text, int(end.ptr - text));
    out.append(' ');
}

PenState penOf(const PdfPage::Stroke& s) {
    return {s[widthAt], TPenStyle(s[styleAt]), TColor(s[colorAt])};
}

// Strokes written into one content stream, a pen state only when it changes and
// strokes of one pen as one path.
class StrokeWriter {
public:
    // The writer keeps only references; what must outlast it is in the caller's state.
    StrokeWriter(QByteArray& out, int dotsPerInch, PdfPage::StreamState& state)
        : out_(out), dpi_(dotsPerInch), state_(state) {}

    // Adds the stroke to the current path without painting it. The path is painted when the pen
    // changes or when the caller calls stroke().
    void write(const PdfPage::Stroke& s) {
        setPen(penOf(s));
        if (s[kindAt] == lineStroke) {
            point(s[x1At], s[y1At], "m ");
            point(s[x2At], s[y2At], "l\n");
        } else {
            const QPainterPath path =
                ArcPath({s[x1At], s[y1At], s[x2At], s[y2At], s[x3At], s[y3At], s[x4At], s[y4At]});
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                // QPainterPath keeps a curve as one CurveTo element and two data elements, while
                // PDF wants all three points before the operator. So c follows only the last data
                // element.
                const bool curveEnds =
                    e.type == QPainterPath::CurveToDataElement &&
                    (i + 1 == path.elementCount() ||
                     path.elementAt(i + 1).type != QPainterPath::CurveToDataElement);
                point(e.x, e.y,
                      e.isMoveTo()   ? "m\n"
                      : e.isLineTo() ? "l\n"
                      : curveEnds    ? "c\n"
                                     : "");
            }
        }
        state_.pathOpen = true;
    }

    void stroke() {
        if (state_.pathOpen)
            out_.append("S\n");
        state_.pathOpen = false;
    }

private:
    void point(double x, double y, const char* op) {
        number(out_, x);
        number(out_, y);
        out_.append(op);
    }

    void setPen(const PenState& pen) {
        // Nothing is known of a new stream's pen, so the first one writes width, dash and colour
        // alike.
        const bool all = !state_.penSet;
        const PenState& was = state_.pen;
        if (!all && pen == was)
            return;
        // S paints with the state in force at that moment, so the strokes so far must be painted
        // before any of it changes.
        stroke();
        if (all || pen.width != was.width) {
            number(out_, pen.width);
            out_.append("w\n");
        }
        if (all || pen.width != was.width || pen.style != was.style) {
            out_.append('[');
            // The pattern comes in pen widths and PDF takes it in user units, here dots: 12.5 at
            // width 3 is written as 37.5. A solid pen gives an empty array, which ends any earlier
            // dashing.
            for (const qreal length : DashPatternFor(pen.style, dpi_, pen.width))
                number(out_, length * std::max(pen.width, 1));
            out_.append("] 0 d\n");
        }
        if (all || pen.color != was.color) {
            // PDF takes each channel from 0 to 1, so 128 is written as 0.502.
            number(out_, GetRValue(pen.color) / 255.0);
            number(out_, GetGValue(pen.color) / 255.0);
            number(out_, GetBValue(pen.color) / 255.0);
            out_.append("RG\n");
        }
        state_.pen = pen;
        state_.penSet = true;
    }

    QByteArray& out_;
    int dpi_;
    PdfPage::StreamState& state_;
};

// A PDF text string that holds any title: UTF-16 in hexadecimal.
QByteArray textString(const std::string& text) {
    const QString title = QString::fromStdString(text);
    // The byte order mark tells readers that the string is UTF-16 with the high byte first: "A"
    // gives <feff0041>. A character beyond 16 bits goes in as its two surrogates.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : title) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

// The file of objects 1, 2, ... in that order, with its cross-reference table.
QByteArray pdfFile(const std::vector<QByteArray>& objects, int catalog, int info) {
    // The second line is a comment whose bytes above 127 mark the file as binary for programs that
    // move it.
    QByteArray file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The table needs each object's byte position from the start of the file, so it is taken
        // just before the object is appended.
        offsets.push_back(file.size());
        file += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Object 0, the head of the free list, counts too: five objects give a size of 6.
    const QByteArray size = QByteArray::number(qsizetype(objects.size() + 1));
    const qsizetype xref = file.size();
    file += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes, which is why the offset is filled up to ten digits and
    // a space stands before the line end.
    for (const qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + size + " /Root " + QByteArray::number(catalog) + " 0 R /Info " +
            QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) +
            "\n%%EOF\n";
    return file;
}

QByteArray flateStream(const QByteArray& dictionary, const QByteArray& data) {
    // qCompress puts the uncompressed length before the zlib stream.
    const QByteArray packed = qCompress(data, compressionLevel).mid(4);
    return "<< " + dictionary + " /Filter /FlateDecode /Length " +
           QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream";
}

} // namespace

PdfPage::PdfPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title)
    : sizePoints_(frame.sizePoints), dpiX_(dpiX), title_(title) {
    if (dpiY <= 0) // a printer that names one resolution for both
        dpiY = dpiX;
    // This q is closed by the Q in Finish.
    content_ = "q\n";
    // The matrix takes dots with y downward to points with y upward. On a sheet 792 points high
    // with an origin of (18, 18) at 600 dpi, dot (0, 0) lands at (18, 774) and dot (0, 600) at
    // (18, 702). Nine decimals matter because the scale is multiplied by coordinates in the
    // thousands: at 203 dpi, four would be off by 0.04 points after 2000 dots.
    number(content_, pointsPerInch / dpiX, 9);
    content_.append("0 0 ");
    number(content_, -pointsPerInch / dpiY, 9);
    number(content_, frame.originPoints.x());
    number(content_, frame.sizePoints.height() - frame.originPoints.y());
    content_.append("cm\n");
    content_.append(fixedPenState);
}

void PdfPage::add(Stroke stroke) {
    if (inCell_) {
        // A line's two unused points must stay 0: shifted by the origin, they would make equal
        // lines in different cells unequal as keys of formIndex_.
        const int points = stroke[kindAt] == arcStroke ? 4 : 2;
        for (int p = 0; p < points; ++p) {
            stroke[x1At + 2 * p] -= origin_.X;
            stroke[y1At + 2 * p] -= origin_.Y;
        }
        cell_.push_back(stroke);
        return;
    }
    StrokeWriter(content_, dpiX_, page_).write(stroke);
}

void PdfPage::Line(TPoint from, TPoint to, const PenState& pen) {
    add({lineStroke, from.X, from.Y, to.X, to.Y, 0, 0, 0, 0, pen.width, pen.style, int(pen.color)});
}

void PdfPage::Arc(const ArcSpec& a, const PenState& pen) {
    add({arcStroke, a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4, pen.width, pen.style,
         int(pen.color)});
}

void PdfPage::BeginCell(TPoint origin) {
    // A cell left open is placed before the new one begins.
    EndCell();
    inCell_ = true;
    origin_ = origin;
    cell_.clear();
}

void PdfPage::EndCell() {
    if (!inCell_)
        return;
    inCell_ = false;
    if (cell_.empty())
        return;
    auto found = formIndex_.find(cell_);
    if (found == formIndex_.end()) {
        // A form inherits the graphics state of the place that calls it, which differs from one
        // placement to the next. It therefore sets the fixed state itself and starts with a fresh
        // StreamState, so that its first stroke writes the whole pen.
        QByteArray form = fixedPenState;
        StreamState state;
        StrokeWriter writer(form, dpiX_, state);
        std::array<int, 4> box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const Stroke& s : cell_) {
            writer.write(s);
            // A mitred corner reaches at most the pen's width past its point.
            const int reach = 2 * std::max(s[widthAt], 1) + 1;
            // The box becomes the form's BBox, to which PDF clips, so it has to hold all the ink.
            // A line from (0, 0) to (100, 0) of width 3 has a reach of 7 and gives -7, -7, 107, 7.
            box = {std::min({box[0], s[x1At] - reach, s[x2At] - reach}),
                   std::min({box[1], s[y1At] - reach, s[y2At] - reach}),
                   std::max({box[2], s[x1At] + reach, s[x2At] + reach}),
                   std::max({box[3], s[y1At] + reach, s[y2At] + reach})};
        }
        writer.stroke();
        forms_.push_back(form);
        bbox_.push_back(box);
        // The number is the form's index in forms_ and bbox_, which grow together.
        found = formIndex_.emplace(cell_, int(forms_.size()) - 1).first;
    }
    // PDF allows no q or cm inside an unpainted path, so the page's open path is painted first;
    // this also keeps the order of drawing.
    StrokeWriter(content_, dpiX_, page_).stroke();
    // The q and Q around the placement undo its shift and the form's pen, so what page_ remembers
    // of the pen still holds afterwards. The shift is in dots, as the page's matrix is in force.
    content_.append("q 1 0 0 1 ");
    number(content_, origin_.X);
    number(content_, origin_.Y);
    content_.append("cm /T" + QByteArray::number(found->second) + " Do Q\n");
}

// Has to come last: it closes the page's matrix, and a stroke added later would fall outside it.
QByteArray PdfPage::Finish() {
    EndCell();
    StrokeWriter(content_, dpiX_, page_).stroke();
    content_.append("Q\n");

    QByteArray box;
    number(box, sizePoints_.width());
    number(box, sizePoints_.height());
    // Objects 1 to 5 as below, then the forms.
    constexpr int catalog = 1;
    constexpr int info = 5;
    QByteArray xobjects;
    // Forms follow the five fixed objects, so /T0 is object 6 and /T1 is object 7.
    for (std::size_t i = 0; i < forms_.size(); ++i)
        xobjects += "/T" + QByteArray::number(qsizetype(i)) + ' ' +
                    QByteArray::number(qsizetype(info + 1 + i)) + " 0 R ";

    // pdfFile numbers objects by position, and the references inside these strings are written out
    // by hand. An object added or moved here changes them, and catalog and info with them.
    std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources << /XObject << " +
            xobjects + ">> >> /Contents 4 0 R >>",
        flateStream("", content_),
        "<< /Title " + textString(title_) + " /Creator (Lanternfold) >>",
    };
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        QByteArray extent;
        for (const int edge : bbox_[i])
            number(extent, edge);
        objects.push_back(
            flateStream("/Type /XObject /Subtype /Form /BBox [" + extent + "]", forms_[i]));
    }
    return pdfFile(objects, catalog, info);
}
