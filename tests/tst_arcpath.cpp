/*
 * Checks that ArcPathFor makes the same outline as QPainterPath, element by element and bit by
 * bit. Each test hands an ArcSpec to difference, which builds the arc both ways and returns a text
 * that is empty when they agree. The arcs come from three sources: named edge cases, the sheets
 * that DrawCookie draws, and random numbers.
 */
#include "geometry.h"
#include "platform/core/page/arcpath.h"
#include "platform/core/page/canvas.h"

#include <QPainterPath>
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>

namespace {

// The arc as QPainterPath makes it, the outline the pages drew with Qt before.
QPainterPath qtArc(const ArcSpec& a) {
    // Qt gets its angles from the program's ArcSweepFor, so what is compared is the outline made
    // from them.
    const ArcSweep sweep = ArcSweepFor(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    // The corners may come in either order: X1 = 300 with X2 = 0 becomes a box from 0 that is 300
    // wide. The sweep above is worked out from the corners as given.
    const QRectF box = QRectF(QPointF(a.X1, a.Y1), QPointF(a.X2, a.Y2)).normalized();
    QPainterPath path;
    path.arcMoveTo(box, sweep.startDegrees);
    path.arcTo(box, sweep.startDegrees, sweep.spanDegrees);
    return path;
}

// Our arc as the elements of a QPainterPath, without QPainterPath's own checks.
struct Element {
    QPainterPath::ElementType type;
    double x, y;
};

std::vector<Element> ours(const ArcSpec& a) {
    const ArcPath path = ArcPathFor(a);
    std::vector<Element> out;
    // No elements at all, not even a move, to match the count of 0 of a QPainterPath that nothing
    // was added to.
    if (path.empty)
        return out;
    out.push_back({QPainterPath::MoveToElement, path.start.x, path.start.y});
    for (const PathPoint& p : path.lines)
        out.push_back({QPainterPath::LineToElement, p.x, p.y});
    // QPainterPath keeps a cubic curve as three elements: the first control point as CurveTo, then
    // the second one and the end as data. A move and one curve thus count 4.
    for (const PathCurve& c : path.curves) {
        out.push_back({QPainterPath::CurveToElement, c.first.x, c.first.y});
        out.push_back({QPainterPath::CurveToDataElement, c.second.x, c.second.y});
        out.push_back({QPainterPath::CurveToDataElement, c.end.x, c.end.y});
    }
    return out;
}

bool sameBits(double a, double b) {
    // Stricter than ==, which takes 0.0 and -0.0 as equal; there is no tolerance for rounding
    // either.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Empty where the two agree to the bit, else where they part.
QString difference(const ArcSpec& a) {
    const QPainterPath qt = qtArc(a);
    const std::vector<Element> own = ours(a);
    const QString arc = QString("arc %1,%2,%3,%4 %5,%6 %7,%8: ")
                            .arg(a.X1)
                            .arg(a.Y1)
                            .arg(a.X2)
                            .arg(a.Y2)
                            .arg(a.X3)
                            .arg(a.Y3)
                            .arg(a.X4)
                            .arg(a.Y4);
    // This has to come before the loop, which indexes our elements by Qt's count.
    if (int(own.size()) != qt.elementCount())
        return arc + QString("%1 elements, Qt's %2").arg(own.size()).arg(qt.elementCount());
    for (int i = 0; i < qt.elementCount(); ++i) {
        const QPainterPath::Element e = qt.elementAt(i);
        const Element& o = own[std::size_t(i)];
        // Seventeen significant digits tell apart two doubles that differ only in the last bit, so
        // the message shows where they part.
        if (o.type != e.type || !sameBits(o.x, e.x) || !sameBits(o.y, e.y))
            return arc + QString("element %1 is %2 (%3, %4), Qt's %5 (%6, %7)")
                             .arg(i)
                             .arg(o.type)
                             .arg(o.x, 0, 'g', 17)
                             .arg(o.y, 0, 'g', 17)
                             .arg(e.type)
                             .arg(e.x, 0, 'g', 17)
                             .arg(e.y, 0, 'g', 17);
    }
    return {};
}

// The arcs a sheet draws.
class ArcCollector : public TCanvas {
public:
    std::vector<ArcSpec> arcs;

protected:
    // A sheet's straight lines are dropped, as only its arcs are compared.
    void DoLineTo(TPoint, TPoint) override {}
    void DoArc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override {
        arcs.push_back({X1, Y1, X2, Y2, X3, Y3, X4, Y4});
    }
};

} // namespace

class TestArcPath : public QObject {
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void sheetsArcsAreQts();
    void randomArcsAreQts();
};

void TestArcPath::sameAsQt_data() {
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("a quarter from three o'clock")
        << QRect(0, 0, 200, 100) << QPoint(200, 50) << QPoint(100, 0);
    // Both points lie on one ray from the centre (100,50), so the angles are equal and the sweep
    // is the full turn, not nothing.
    QTest::newRow("the whole ellipse from three o'clock")
        << QRect(0, 0, 200, 100) << QPoint(200, 50) << QPoint(300, 50);
    QTest::newRow("the whole ellipse from elsewhere")
        << QRect(0, 0, 200, 100) << QPoint(10, 10) << QPoint(10, 10);
    // Seen from the centre (100,100), the start is at about 63 degrees and the end at about 6, so
    // the arc runs some 302 degrees counterclockwise and ends in the quarter where it began.
    QTest::newRow("across all four quarters")
        << QRect(0, 0, 200, 200) << QPoint(150, 0) << QPoint(200, 90);
    QTest::newRow("ending on a quarter's end")
        << QRect(0, 0, 200, 200) << QPoint(200, 50) << QPoint(0, 100);
    // From the centre (1000,1000) the two rays rise 1 and 2 dots in 1000, which makes a sweep of
    // about 0.057 degrees.
    QTest::newRow("the least sweep integer rays give")
        << QRect(0, 0, 2000, 2000) << QPoint(2000, 999) << QPoint(2000, 998);
    QTest::newRow("a box of no width") << QRect(10, 0, 0, 100) << QPoint(10, 0) << QPoint(10, 100);
    QTest::newRow("a box of no height") << QRect(0, 10, 100, 0) << QPoint(0, 10) << QPoint(100, 10);
    QTest::newRow("a box that is a point") << QRect(5, 5, 0, 0) << QPoint(0, 0) << QPoint(9, 9);
    // The negative width and height put the second corner at (0,0), above and to the left of the
    // first.
    QTest::newRow("corners given the other way")
        << QRect(300, 200, -300, -200) << QPoint(0, 0) << QPoint(300, 0);
    QTest::newRow("a thin sliver of an ellipse")
        << QRect(0, 0, 9600, 3) << QPoint(9600, 0) << QPoint(0, 3);
}

void TestArcPath::sameAsQt() {
    QFETCH(QRect, box);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    // QRect's right() is one short of left() + width().
    const ArcSpec arc{box.left(),
                      box.top(),
                      box.left() + box.width(),
                      box.top() + box.height(),
                      start.x(),
                      start.y(),
                      end.x(),
                      end.y()};
    const QString parted = difference(arc);
    QVERIFY2(parted.isEmpty(), qPrintable(parted));
}

// Every arc of the sheets of the smallest, a middling and the largest cookie, with and
// without tabs, at a coarse, a usual and the finest resolution.
void TestArcPath::sheetsArcsAreQts() {
    int checked = 0;
    for (const int dpi : {72, 300, 9600})
        for (const int sixteenths : {8, 49, 128})
            for (const bool tabs : {true, false}) {
                ArcCollector canvas;
                // Integer division drops part dots: at 72 dpi, 8 sixteenths give W = 36, and 11
                // give L = 49 from 49.5.
                const int W = sixteenths * dpi / 16;
                const int L = (sixteenths + 3) * dpi / 16;
                DrawCookie(canvas, 0, 0, W, L, tabs);
                for (const ArcSpec& arc : canvas.arcs) {
                    const QString parted = difference(arc);
                    QVERIFY2(parted.isEmpty(), qPrintable(parted));
                    ++checked;
                }
            }
    // Without this the test would pass when no sheet drew an arc.
    QVERIFY(checked > 0);
}

// Arcs of every shape: boxes up to a few dots and up to a large page, rays anywhere.
void TestArcPath::randomArcsAreQts() {
    // The fixed seed gives the same arcs in each run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    for (const int extent : {4, 64, 120000})
        for (int i = 0; i < 20000; ++i) {
            // Runs from -extent to extent, both included: 9 values for 4. So small a range often
            // gives boxes without width or height and rays that coincide.
            const auto at = [&] { return int(random.bounded(2 * extent + 1)) - extent; };
            // Braces evaluate their items from left to right, so the eight calls fill the fields
            // in a fixed order; function arguments would not promise that.
            const ArcSpec arc{at(), at(), at(), at(), at(), at(), at(), at()};
            const QString parted = difference(arc);
            QVERIFY2(parted.isEmpty(), qPrintable(parted));
        }
}

QTEST_APPLESS_MAIN(TestArcPath)
#include "tst_arcpath.moc"
