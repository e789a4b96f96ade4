/*
 * Turns the strokes that TemplatePage hands over into SVG text, held in three places until Finish
 * joins them: defs_ for templates, body_ for what is drawn, and loose_ for strokes outside cells
 * that have not yet reached the body. Paths gathers strokes into one path element until the pen
 * changes, and Take closes that element and hands the text over. A loose stroke closes the open
 * column, and a placement first empties loose_, so the body keeps the order of drawing.
 */
#include "platform/core/page/svgpage.h"

#include "platform/core/page/arcpath.h"
#include "platform/core/page/dashpattern.h"
#include "platform/core/page/numbertext.h"

#include <algorithm>

namespace {

// Qt's pen: flat caps, mitred joins cut at twice the width.
constexpr char penShape[] = R"(fill="none" stroke-linecap="butt" stroke-linejoin="miter" )"
                            R"(stroke-miterlimit="2")";

QByteArray text(double value, int decimals = 4) {
    QByteArray out;
    AppendNumber(out, value, decimals);
    return out;
}

QByteArray escaped(const std::string& title) {
    return QString::fromStdString(title).toHtmlEscaped().toUtf8();
}

QByteArray colour(TColor c) {
    // Red goes into the top byte and the hex digits are filled up to six: pure blue is 255, "ff",
    // and comes out as #0000ff.
    return "#" + QByteArray::number(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c), 16)
                     .rightJustified(6, '0');
}

void point(QByteArray& out, const char* command, double x, double y) {
    out += command;
    out += text(x) + ' ' + text(y);
}

void pathData(QByteArray& out, const Stroke& s, const SquareUnits& units) {
    const auto at = [&](const char* command, double x, double y) {
        point(out, command, x * units.perDotX, y * units.perDotY);
    };
    if (s.kind == Stroke::line) {
        at("M", s.points.X1, s.points.Y1);
        at("L", s.points.X2, s.points.Y2);
        return;
    }
    const ArcPath path = ArcPathFor(s.points);
    if (path.empty)
        return;
    at("M", path.start.x, path.start.y);
    for (const PathPoint& p : path.lines)
        at("L", p.x, p.y);
    // C takes three points, so the second and third follow with a space in place of a letter.
    for (const PathCurve& c : path.curves) {
        at("C", c.first.x, c.first.y);
        at(" ", c.second.x, c.second.y);
        at(" ", c.end.x, c.end.y);
    }
}

} // namespace

void SvgPage::Paths::Add(const Stroke& stroke, const SquareUnits& units) {
    const PenState& pen = stroke.pen;
    // A path element has a single colour, width and dash, so another pen needs a new element.
    if (open_ && pen != pen_)
        end();
    if (!open_) {
        out_ +=
            "<path stroke=\"" + colour(pen.color) + "\" stroke-width=\"" + text(pen.width) + '"';
        const std::vector<double> pattern = DashPatternFor(pen.style, units.perInch, pen.width);
        if (!pattern.empty()) {
            out_ += " stroke-dasharray=\"";
            // The pattern is multiplied back from pen widths to drawing units: an entry of 12.5 at
            // width 3 is written as 37.5.
            for (std::size_t i = 0; i < pattern.size(); ++i)
                out_ += (i ? " " : "") + text(pattern[i] * std::max(pen.width, 1));
            out_ += '"';
        }
        pen_ = pen;
        open_ = true;
    }
    pathData(data_, stroke, units);
}

void SvgPage::Paths::end() {
    if (open_)
        out_ += " d=\"" + data_ + "\"/>\n";
    data_.clear();
    open_ = false;
}

// The swap leaves out_ empty, so the same object can gather the next run of strokes.
QByteArray SvgPage::Paths::Take() {
    end();
    QByteArray taken;
    taken.swap(out_);
    return taken;
}

SvgPage::SvgPage(const PageFrame& frame, int dpiX, int dpiY, const std::string& title)
    : frame_(frame), units_(dpiX, dpiY > 0 ? dpiY : dpiX), title_(title) {}

void SvgPage::NewTemplate(int number, const std::vector<Stroke>& strokes) {
    Paths paths;
    for (const Stroke& s : strokes)
        paths.Add(s, units_);
    defs_ += "<g id=\"t" + QByteArray::number(number) + "\" " + penShape + ">\n" + paths.Take() +
             "</g>\n";
}

// Placements one under the other share their column's offset.
void SvgPage::Place(int number, TPoint origin) {
    // Loose strokes wait only while no column is open, so they land outside any translated group.
    body_ += loose_.Take();
    // Origins (100, 0), (100, 50) and (200, 0) give two groups: the second placement joins the
    // first one's, the third closes it and opens its own.
    if (!column_ || *column_ != origin.X) {
        endColumn();
        body_ += "<g transform=\"translate(" + text(origin.X * units_.perDotX) + " 0)\">\n";
        column_ = origin.X;
    }
    body_ += "<use xlink:href=\"#t" + QByteArray::number(number) + "\" y=\"" +
             text(origin.Y * units_.perDotY) + "\"/>\n";
}

void SvgPage::endColumn() {
    if (column_)
        body_ += "</g>\n";
    column_.reset();
}

void SvgPage::Loose(const Stroke& stroke) {
    // The order matters to Place: it relies on no column being open while loose strokes wait.
    endColumn();
    loose_.Add(stroke, units_);
}

QByteArray SvgPage::Finish() {
    EndCell();
    endColumn();
    body_ += loose_.Take();
    const QSizeF size = frame_.sizePoints;
    // Points to drawing units: a sheet 612 points wide at 600 units an inch is 5100 units wide.
    const QSizeF units(size.width() * units_.perInch / pointsPerInch,
                       size.height() * units_.perInch / pointsPerInch);
    const QByteArray mm = "mm\"";
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    file += "<svg width=\"" + text(size.width() * millimetresPerInch / pointsPerInch, 3) + mm +
            " height=\"" + text(size.height() * millimetresPerInch / pointsPerInch, 3) + mm +
            " viewBox=\"0 0 " + text(units.width(), 2) + ' ' + text(units.height(), 2) +
            "\" preserveAspectRatio=\"none\" version=\"1.1\" baseProfile=\"tiny\""
            " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n";
    file += "<title>" + escaped(title_) + "</title>\n";
    if (!defs_.isEmpty())
        file += "<defs>\n" + defs_ + "</defs>\n";
    // Strokes count from the printable area's corner, the viewBox from the sheet's, so the whole
    // body is moved by the origin.
    file += "<g transform=\"translate(" +
            text(frame_.originPoints.x() * units_.perInch / pointsPerInch) + ' ' +
            text(frame_.originPoints.y() * units_.perInch / pointsPerInch) + ")\" " + penShape +
            ">\n" + body_ + "</g>\n</svg>\n";
    return file;
}
