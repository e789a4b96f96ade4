/*
 * Builds the page's content stream as strokes arrive and assembles the file in Finish. Loose
 * strokes go straight into content_, a new template becomes a form of its own, and Place refers to
 * that form by number. StrokeWriter objects are short-lived; what the stream has set so far lives
 * in a StreamState, so the next writer carries on where the last stopped. The constructor's matrix
 * lets everything after it be written in square units with y running down.
 */
#include "platform/core/page/pdfpage.h"

#include "platform/core/page/arcpath.h"
#include "platform/core/page/dashpattern.h"
#include "platform/core/page/numbertext.h"

#include <algorithm>

namespace {

// Qt's pen: flat caps, mitred joins cut at twice the width.
constexpr char fixedPenState[] = "0 J 0 j 2 M\n";
constexpr int compressionLevel = 6;

// The trailing blank separates the number from the next operand or operator.
void number(QByteArray& out, double value, int decimals = 4) {
    AppendNumber(out, value, decimals);
    out.append(' ');
}

// Strokes written into one content stream, a pen state only when it changes and
// strokes of one pen as one path, in the page's square units: a dash is as long down the
// page as across it.
class StrokeWriter {
public:
    StrokeWriter(QByteArray& out, const SquareUnits& units, PdfPage::StreamState& state)
        : out_(out), units_(units), state_(state) {}

    void write(const Stroke& s) {
        // Must come before the points: a changed pen first strokes the path collected so far, and
        // PDF allows no pen operators in the middle of a path.
        setPen(s.pen);
        if (s.kind == Stroke::line) {
            point(s.points.X1, s.points.Y1, "m ");
            point(s.points.X2, s.points.Y2, "l\n");
        } else {
            arc(ArcPathFor(s.points));
        }
        state_.pathOpen = true;
    }

    // Paints the collected path if there is one; a second call in a row adds nothing.
    void stroke() {
        if (state_.pathOpen)
            out_.append("S\n");
        state_.pathOpen = false;
    }

private:
    void arc(const ArcPath& path) {
        if (path.empty)
            return;
        point(path.start.x, path.start.y, "m\n");
        for (const PathPoint& p : path.lines)
            point(p.x, p.y, "l\n");
        for (const PathCurve& c : path.curves) {
            point(c.first.x, c.first.y, "");
            point(c.second.x, c.second.y, "");
            point(c.end.x, c.end.y, "c\n");
        }
    }

    void point(double x, double y, const char* op) {
        number(out_, x * units_.perDotX);
        number(out_, y * units_.perDotY);
        out_.append(op);
    }

    void setPen(const PenState& pen) {
        const bool all = !state_.penSet;
        const PenState& was = state_.pen;
        if (!all && pen == was)
            return;
        // The open path belongs to the old pen, so it is painted before any new setting is
        // written.
        stroke();
        if (all || pen.width != was.width) {
            number(out_, pen.width);
            out_.append("w\n");
        }
        if (all || pen.width != was.width || pen.style != was.style) {
            out_.append('[');
            // PDF takes dash lengths in user units, not pen widths, so the division in
            // DashPatternFor is undone: 7.5 widths of a 5-unit pen are 37.5. A solid pen leaves
            // the brackets empty.
            for (const double length : DashPatternFor(pen.style, units_.perInch, pen.width))
                number(out_, length * std::max(pen.width, 1));
            out_.append("] 0 d\n");
        }
        if (all || pen.color != was.color) {
            number(out_, GetRValue(pen.color) / 255.0);
            number(out_, GetGValue(pen.color) / 255.0);
            number(out_, GetBValue(pen.color) / 255.0);
            out_.append("RG\n");
        }
        // Comes last, because was refers to this same object and the comparisons above need the
        // old values.
        state_.pen = pen;
        state_.penSet = true;
    }

    QByteArray& out_;
    const SquareUnits& units_;
    PdfPage::StreamState& state_;
};

// A PDF text string that holds any title: UTF-16 in hexadecimal.
QByteArray textString(const std::string& text) {
    const QString title = QString::fromStdString(text);
    // The byte order mark tells readers that this is big-endian UTF-16; the title A becomes
    // <feff0041>.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : title) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return '<' + utf16.toHex() + '>';
}

// The file of objects 1, 2, ... in that order, with its cross-reference table.
QByteArray pdfFile(const std::vector<QByteArray>& objects, int catalog, int info) {
    QByteArray file = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Offsets count bytes from the start of the file. The header takes 15, so object 1 is
        // entered as 0000000015.
        offsets.push_back(file.size());
        file += QByteArray::number(qsizetype(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // One more than the objects, since the table also counts the free entry 0.
    const QByteArray size = QByteArray::number(qsizetype(objects.size()) + 1);
    const qsizetype xref = file.size();
    file += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Each entry has to be exactly 20 bytes long, hence the ten padded digits and the blank before
    // the line end.
    for (const qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + size + " /Root " + QByteArray::number(catalog) + " 0 R /Info " +
            QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) +
            "\n%%EOF\n";
    return file;
}

// The stream's Length is that of the packed bytes, without the line end before endstream.
QByteArray flateStream(const QByteArray& dictionary, const QByteArray& data) {
    // qCompress puts the uncompressed length before the zlib stream.
    const QByteArray packed = qCompress(data, compressionLevel).mid(4);
    return "<< " + dictionary + " /Filter /FlateDecode /Length " +
           QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream";
}

} // namespace

PdfPage::PdfPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title)
    // A printer that names one resolution has it both ways.
    : sizePoints_(frame.sizePoints), units_(dpiX, dpiY > 0 ? dpiY : dpiX), title_(title) {
    content_ = "q\n";
    // Scales units to points and turns y downwards from the printable corner: at 600 units per
    // inch the factors are 0.12 and -0.12. Nine places matter: 72/203 cut to 0.3547 would be off
    // by 0.04 points after 2000 units. The q before it is closed in Finish.
    number(content_, pointsPerInch / units_.perInch, 9);
    content_.append("0 0 ");
    number(content_, -pointsPerInch / units_.perInch, 9);
    number(content_, frame.originPoints.x());
    number(content_, frame.sizePoints.height() - frame.originPoints.y());
    content_.append("cm\n");
    content_.append(fixedPenState);
}

void PdfPage::Loose(const Stroke& stroke) {
    StrokeWriter(content_, units_, page_).write(stroke);
}

void PdfPage::NewTemplate(int, const std::vector<Stroke>& strokes) {
    QByteArray form = fixedPenState;
    // A form starts with a fresh state, so its first stroke writes width, dash and colour in full
    // and does not depend on the page's pen where it is placed.
    StreamState state;
    StrokeWriter writer(form, units_, state);
    for (const Stroke& s : strokes)
        writer.write(s);
    writer.stroke();
    // The place in forms_ becomes the form's name in Finish, so templates must arrive in the order
    // of their numbers from 0; bbox_ grows in step.
    forms_.push_back(form);
    bbox_.push_back(InkBox(strokes));
}

void PdfPage::Place(int form, TPoint origin) {
    // An open path must be painted first, as q and Do may not stand inside one. The q and Q around
    // the form restore the page's pen, so page_ stays true.
    StrokeWriter(content_, units_, page_).stroke();
    content_.append("q 1 0 0 1 ");
    number(content_, origin.X * units_.perDotX);
    number(content_, origin.Y * units_.perDotY);
    content_.append("cm /T" + QByteArray::number(form) + " Do Q\n");
}

QByteArray PdfPage::Finish() {
    EndCell();
    StrokeWriter(content_, units_, page_).stroke();
    content_.append("Q\n");

    QByteArray box;
    number(box, sizePoints_.width());
    number(box, sizePoints_.height());
    // Objects 1 to 5 as below, then the forms.
    constexpr int catalog = 1;
    // Also the base for the forms' object numbers: /T0 is object 6, /T1 is object 7.
    constexpr int info = 5;
    QByteArray xobjects;
    for (std::size_t i = 0; i < forms_.size(); ++i)
        xobjects += "/T" + QByteArray::number(qsizetype(i)) + ' ' +
                    QByteArray::number(info + 1 + qsizetype(i)) + " 0 R ";

    // An object's position here is its number, so the order must match the references written in
    // the text.
    std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources << /XObject << " +
            xobjects + ">> >> /Contents 4 0 R >>",
        flateStream("", content_),
        "<< /Title " + textString(title_) + " /Creator (Lanternfold) >>",
    };
    // Appended in the order used for xobjects above. A viewer clips a form to its BBox, so the
    // edges are scaled to the same units as the strokes.
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        QByteArray extent;
        const Box& edges = bbox_[i];
        number(extent, edges.left * units_.perDotX);
        number(extent, edges.top * units_.perDotY);
        number(extent, edges.right * units_.perDotX);
        number(extent, edges.bottom * units_.perDotY);
        objects.push_back(
            flateStream("/Type /XObject /Subtype /Form /BBox [" + extent + "]", forms_[i]));
    }
    return pdfFile(objects, catalog, info);
}
