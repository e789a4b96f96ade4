/*
 * Drawing is checked as text: a recording canvas keeps the calls made on it in a list of strings,
 * and the tests compare these with strings written out by hand. Sheet runs DrawCookieSheet over a
 * page, while cookieCalls runs DrawCookie once at the origin, each on a fresh canvas. For the
 * layout test, tiling reduces a sheet's list to cell corners and column ends; the other tests read
 * the strings themselves. The worked example fixes the whole order, so a reordering that leaves
 * the picture the same still fails it.
 */
#include "geometry.h"
#include "recordingcanvas.h"

#include <QtTest>

namespace {

// The constructor does the drawing, and its column callback writes into the same list as the
// strokes, so the place of "OnColumnDone" among them shows when a column ended.
struct Sheet {
    RecordingCanvas canvas;
    Sheet(int W, int L, int pageWidth, int pageHeight, bool tabs) {
        DrawCookieSheet(canvas, W, L, pageWidth, pageHeight, tabs,
                        [this] { canvas.calls << "OnColumnDone"; });
    }
};

// The cells and column notifications of a sheet, in order: "0,0 0,300 | 300,0 ...".
QString tiling(const QStringList& calls, int W) {
    QStringList out;
    for (int i = 0; i < calls.size(); ++i) {
        if (calls[i] == "OnColumnDone") {
            // The dash-dot style is set once per cookie, for its first outline, so it marks the
            // start of a cell. The reading relies on the outline's MoveTo being the very next
            // call.
            out << "|";
        } else if (calls[i] == "Pen.Style=psDashDot") {
            // That MoveTo goes to the middle of the cell's left edge, so half of W is taken off to
            // get the top: with W = 300, "MoveTo 0,450" becomes "0,300".
            const QStringList xy = calls[i + 1].mid(QString("MoveTo ").size()).split(',');
            out << QString("%1,%2").arg(xy[0].toInt()).arg(xy[1].toInt() - W / 2);
        }
    }
    return out.join(' ');
}

// No pen width is recorded for a lone cookie, so the dash-dot style is at index 0 and the first
// MoveTo at 1. The fixed offsets in truncation and tabsOff count on this.
QStringList cookieCalls(int W, int L, bool tabs) {
    RecordingCanvas canvas;
    DrawCookie(canvas, 0, 0, W, L, tabs);
    return canvas.calls;
}

} // namespace

// The call sequence of a sheet of templates, compared call by call.
class TestGeometryDrawing : public QObject {
    Q_OBJECT

private slots:
    void workedExample();
    void cells_data();
    void cells();
    void nonSquareCookie();
    void truncation();
    void tabsOff();
    void penColourUntouched();
};

void TestGeometryDrawing::workedExample() {
    // 3.000 x 3.000 inches at 300 dpi on a page that holds exactly one cookie.
    const Sheet sheet(900, 900, 900, 900, true);
    // The five arcs run counterclockwise and join into one closed curve, from the upper left
    // corner's direction round to it again. Their end points give directions from the centre, not
    // points on the curve. The dotted stretches begin or end a tenth of a side from the lower
    // corners, 900 - 90 = 810, where the solid tab lines meet.
    const QStringList expected{
        "Pen.Width=2",
        "Pen.Style=psDashDot",
        "MoveTo 0,450",
        "LineTo 450,225 psDashDot",
        "LineTo 900,450 psDashDot",
        "LineTo 450,675 psDashDot",
        "LineTo 0,450 psDashDot",
        "Pen.Style=psDash",
        "MoveTo 450,225",
        "LineTo 450,675 psDash",
        "Pen.Style=psSolid",
        "Arc 0,0,900,900 0,0 0,810 psSolid",
        "Pen.Style=psDot",
        "Arc 0,0,900,900 0,810 90,900 psDot",
        "Pen.Style=psSolid",
        "Arc 0,0,900,900 90,900 810,900 psSolid",
        "Pen.Style=psDot",
        "Arc 0,0,900,900 810,900 900,810 psDot",
        "Pen.Style=psSolid",
        "Arc 0,0,900,900 900,810 0,0 psSolid",
        "MoveTo 100,732",
        "LineTo 0,900 psSolid",
        "LineTo 168,800 psSolid",
        "MoveTo 732,800",
        "LineTo 900,900 psSolid",
        "LineTo 800,732 psSolid",
        "OnColumnDone",
    };
    QCOMPARE(sheet.canvas.calls, expected);
}

void TestGeometryDrawing::cells_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("L");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QString>("cells");
    QTest::newRow("narrower than a cookie") << 900 << 900 << 899 << 5000 << "";
    // The width holds 900 / 300 = 3 columns but the height no row, so three columns are reported
    // done without a stroke in them.
    QTest::newRow("shorter than a cookie") << 900 << 300 << 900 << 899 << "| | |";
    QTest::newRow("exact fits") << 300 << 300 << 900 << 600
                                << "0,0 0,300 | 300,0 300,300 | 600,0 600,300 |";
    QTest::newRow("one dot short") << 300 << 300 << 899 << 600 << "0,0 0,300 | 300,0 300,300 |";
    // L runs across and W down: 1800 / 900 gives two columns and 1300 / 600 two rows. With the
    // sides swapped there would be three columns of one row.
    QTest::newRow("cells below each other step by W")
        << 600 << 900 << 1800 << 1300 << "0,0 0,600 | 900,0 900,600 |";
    QTest::newRow("zero width draws nothing") << 0 << 300 << 900 << 600 << "";
    QTest::newRow("zero length draws nothing") << 300 << 0 << 900 << 600 << "";
}

void TestGeometryDrawing::cells() {
    QFETCH(int, W);
    QFETCH(int, L);
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    const Sheet sheet(W, L, pageWidth, pageHeight, true);
    QTEST(tiling(sheet.canvas.calls, W), "cells");
    // Every stroke 2 dots wide.
    const bool drawn = !sheet.canvas.calls.filter(QRegularExpression("^(LineTo|Arc) ")).isEmpty();
    // Pen settings are recorded only when they change, so the whole sheet has a single width
    // entry, however many cookies it holds.
    QCOMPARE(sheet.canvas.calls.filter("Pen.Width"),
             drawn ? QStringList{"Pen.Width=2"} : QStringList{});
    // The tiling leaves out most calls, so the raw list is checked too: a zero size may not even
    // change the pen or report a column.
    if (W < 1 || L < 1)
        QVERIFY(sheet.canvas.calls.isEmpty());
}

void TestGeometryDrawing::nonSquareCookie() {
    const QStringList calls = cookieCalls(600, 900, true);
    // The first dotted arc is the lower left one, the last the lower right. Each inset follows its
    // own side: 900 / 10 = 90 across, 600 - 600 / 10 = 540 down.
    QCOMPARE(calls.mid(calls.indexOf("Pen.Style=psDot"), 2),
             (QStringList{"Pen.Style=psDot", "Arc 0,0,900,600 0,540 90,600 psDot"}));
    QCOMPARE(calls.mid(calls.lastIndexOf("Pen.Style=psDot"), 2),
             (QStringList{"Pen.Style=psDot", "Arc 0,0,900,600 810,600 900,540 psDot"}));
    // The tab lines scale by side as well, and insets are cut to whole dots before being
    // subtracted: a ninth of 600 is 66, giving 534, where eight ninths taken directly would give
    // 533.
    QCOMPARE(calls.mid(calls.size() - 6), (QStringList{
                                              "MoveTo 100,488",
                                              "LineTo 0,600 psSolid",
                                              "LineTo 168,534 psSolid",
                                              "MoveTo 732,534",
                                              "LineTo 900,600 psSolid",
                                              "LineTo 800,488 psSolid",
                                          }));
}

void TestGeometryDrawing::truncation() {
    // Three quarters is three times the quarter: 675, not 3 * 902 / 4 = 676.
    const QStringList calls = cookieCalls(902, 601, true);
    QCOMPARE(calls.mid(1, 9), (QStringList{
                                  "MoveTo 0,451",
                                  "LineTo 300,225 psDashDot",
                                  "LineTo 601,451 psDashDot",
                                  "LineTo 300,675 psDashDot",
                                  "LineTo 0,451 psDashDot",
                                  "Pen.Style=psDash",
                                  "MoveTo 300,225",
                                  "LineTo 300,675 psDash",
                                  "Pen.Style=psSolid",
                              }));
    // The tenth is cut first here too: 902 - 90 = 812, while nine tenths of 902 would be 811.
    // Across, 601 - 60 = 541 and not 540.
    QVERIFY(calls.contains("Arc 0,0,601,902 0,0 0,812 psSolid"));
    QVERIFY(calls.contains("Arc 0,0,601,902 60,902 541,902 psSolid"));
    QCOMPARE(calls.mid(calls.size() - 6), (QStringList{
                                              "MoveTo 66,733",
                                              "LineTo 0,902 psSolid",
                                              "LineTo 112,802 psSolid",
                                              "MoveTo 489,802",
                                              "LineTo 601,902 psSolid",
                                              "LineTo 535,733 psSolid",
                                          }));
}

void TestGeometryDrawing::tabsOff() {
    const QStringList calls = cookieCalls(900, 900, false);
    // Index 9 comes just after the outline and the centre line. One psSolid entry covers all five
    // arcs, which keep the end points they have with tabs.
    QCOMPARE(calls.mid(9, 6), (QStringList{
                                  "Pen.Style=psSolid",
                                  "Arc 0,0,900,900 0,0 0,810 psSolid",
                                  "Arc 0,0,900,900 0,810 90,900 psSolid",
                                  "Arc 0,0,900,900 90,900 810,900 psSolid",
                                  "Arc 0,0,900,900 810,900 900,810 psSolid",
                                  "Arc 0,0,900,900 900,810 0,0 psSolid",
                              }));
}

void TestGeometryDrawing::penColourUntouched() {
    RecordingCanvas canvas;
    canvas.Pen().SetColor(clBlue);
    DrawCookieSheet(canvas, 300, 300, 900, 600, true, {});
    // Every stroke in the user's colour: the first one's pen differs from a fresh one's
    // in it, and none after that.
    QCOMPARE(canvas.calls.filter("Pen.Color"), QStringList{"Pen.Color=ff0000"});
    // The pen is not put back after drawing: the width of 2 and the last stroke's solid style stay
    // on the canvas, beside the caller's colour.
    QCOMPARE(canvas.Pen().Color(), clBlue);
    QCOMPARE(canvas.Pen().Width(), 2);
    QCOMPARE(canvas.Pen().Style(), psSolid);
}

QTEST_APPLESS_MAIN(TestGeometryDrawing)
#include "tst_geometry_drawing.moc"
