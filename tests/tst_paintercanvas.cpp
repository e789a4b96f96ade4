#include "geometry.h"
#include "paintercanvas.h"
#include "platform/core/page/arcpath.h"

#include <QDir>
#include <QImage>
#include <QtTest>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int marginDots = 6; // room around a cell so that ink on its edges shows

// A sheet drawn through the painter canvas, one pixel a dot.
QImage render(int W, int L, int pageWidth, int pageHeight, bool tabs, int dpi = 300) {
    QImage image(pageWidth + marginDots, pageHeight + marginDots, QImage::Format_RGB32);
    image.fill(Qt::white);
    PainterCanvas canvas;
    canvas.Attach(image, dpi, dpi);
    DrawCookieSheet(canvas, W, L, pageWidth, pageHeight, tabs, {});
    canvas.Detach();
    return image;
}

bool inked(const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255);
}

bool inkNear(const QImage& image, QPointF p, int radius) {
    for (int y = int(std::floor(p.y())) - radius; y <= int(std::ceil(p.y())) + radius; ++y)
        for (int x = int(std::floor(p.x())) - radius; x <= int(std::ceil(p.x())) + radius; ++x)
            if (inked(image, x, y))
                return true;
    return false;
}

// The oval of the cell at the origin: W down, L across.
struct Oval {
    double W, L;
    QPointF at(double t) const {
        return {L / 2 + L / 2 * std::cos(t), W / 2 - W / 2 * std::sin(t)};
    }
    // Where the ray from the centre through p meets the oval.
    double angleOfRay(QPointF p) const {
        return std::atan2(-(p.y() - W / 2) * (L / 2), (p.x() - L / 2) * (W / 2));
    }
    QPointF onRay(QPointF p) const { return at(angleOfRay(p)); }
};

// Samples of the oval between two parametric angles (counter-clockwise): how many are inked.
double inkedShare(const QImage& image, const Oval& oval, double from, double to) {
    while (to <= from)
        to += 2 * pi;
    int inkedSamples = 0;
    int samples = 0;
    const double step = 0.5 / std::max(oval.W, oval.L); // about a quarter dot
    for (double t = from; t <= to; t += step, ++samples)
        inkedSamples += inkNear(image, oval.at(t), 1);
    return double(inkedSamples) / samples;
}

// Lengths in dots of the inked runs and the gaps from one point to another, one
// step a dot along a row or a column.
struct Runs {
    QList<int> ink, gaps;
};
Runs runsAlong(const QImage& image, QPoint from, QPoint to) {
    const QPoint step(to.x() > from.x(), to.y() > from.y());
    Runs runs;
    bool inInk = inked(image, from.x(), from.y());
    int length = 0;
    for (QPoint p = from; p != to + step; p += step) {
        const bool now = inked(image, p.x(), p.y());
        if (now != inInk) {
            (inInk ? runs.ink : runs.gaps) << length;
            length = 0;
            inInk = now;
        }
        ++length;
    }
    return runs;
}

// The median of the whole runs (not the first or the last, which the ends may cut).
double medianInches(QList<int> runs, int dpi) {
    runs = runs.mid(1, runs.size() - 2);
    if (runs.isEmpty())
        return -1;
    std::sort(runs.begin(), runs.end());
    return double(runs[runs.size() / 2]) / dpi;
}

} // namespace

// The painter canvas on pixels: where ink lands and how the line styles look.
class TestPainterCanvas : public QObject {
    Q_OBJECT

private slots:
    void arcSweep_data();
    void arcSweep();
    void templateOnPixels_data();
    void templateOnPixels();
    void tabsCloseOnTheOval_data();
    void tabsCloseOnTheOval();
    void ovalWithoutTabsIsClosed();
    void patternsKeepTheirPhysicalLength_data();
    void patternsKeepTheirPhysicalLength();
    void sameSheetAt300And1200Dpi();
};

void TestPainterCanvas::arcSweep_data() {
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<double>("startDegrees");
    QTest::addColumn<double>("spanDegrees");
    QTest::newRow("circle, quarter")
        << QRect(0, 0, 200, 200) << QPoint(200, 100) << QPoint(100, 0) << 0.0 << 90.0;
    QTest::newRow("counter-clockwise the long way")
        << QRect(0, 0, 200, 200) << QPoint(100, 0) << QPoint(200, 100) << 90.0 << 270.0;
    QTest::newRow("points off the ellipse")
        << QRect(0, 0, 200, 200) << QPoint(1000, 100) << QPoint(100, 50) << 0.0 << 90.0;
    QTest::newRow("same point: whole ellipse")
        << QRect(0, 0, 200, 200) << QPoint(10, 10) << QPoint(10, 10) << 135.0 << 360.0;
    // A ray at 45 degrees on a 2:1 ellipse meets it at the parametric angle 63.43.
    QTest::newRow("ray angle is not the parameter")
        << QRect(0, 0, 400, 200) << QPoint(300, 0) << QPoint(0, 100) << 63.4349 << 116.5651;
}

void TestPainterCanvas::arcSweep() {
    QFETCH(QRect, box);
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(double, startDegrees);
    QFETCH(double, spanDegrees);
    const ArcSweep sweep =
        ArcSweepFor(box.left(), box.top(), box.left() + box.width(), box.top() + box.height(),
                    start.x(), start.y(), end.x(), end.y());
    QVERIFY2(std::abs(std::remainder(sweep.startDegrees - startDegrees, 360.0)) < 1e-3,
             qPrintable(QString::number(sweep.startDegrees)));
    QVERIFY2(std::abs(sweep.spanDegrees - spanDegrees) < 1e-3,
             qPrintable(QString::number(sweep.spanDegrees)));
}

void TestPainterCanvas::templateOnPixels_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("L");
    QTest::newRow("3 x 3 inches at 300 dpi") << 900 << 900;
    QTest::newRow("non-square 600 x 900") << 600 << 900;
}

void TestPainterCanvas::templateOnPixels() {
    QFETCH(int, W);
    QFETCH(int, L);
    const QImage image = render(W, L, L, W, true);
    const QList<QPointF> mustInk{
        // where the oval touches the cell's edges
        {L / 2.0, 0},
        {L / 2.0, double(W)},
        {0, W / 2.0},
        {double(L), W / 2.0},
        // the diamond's corners
        {double(L / 2), double(W / 4)},
        {double(L), double(W / 2)},
        {double(L / 2), double(3 * (W / 4))},
        {0, double(W / 2)},
        // the tabs' corners
        {0, double(W)},
        {double(L), double(W)},
    };
    for (const QPointF& p : mustInk)
        QVERIFY2(inkNear(image, p, 2),
                 qPrintable(QString("no ink at %1,%2").arg(p.x()).arg(p.y())));

    // The centre fold is dashed: mostly ink, with gaps.
    int foldInk = 0;
    for (int y = W / 4; y <= 3 * (W / 4); ++y)
        foldInk += inkNear(image, QPointF(L / 2, y), 1);
    const double foldShare = double(foldInk) / (3 * (W / 4) - W / 4 + 1);
    QVERIFY2(foldShare > 0.5 && foldShare < 0.9, qPrintable(QString::number(foldShare)));
}

void TestPainterCanvas::tabsCloseOnTheOval_data() {
    templateOnPixels_data();
}

void TestPainterCanvas::tabsCloseOnTheOval() {
    QFETCH(int, W);
    QFETCH(int, L);
    const QImage withTabs = render(W, L, L, W, true);
    const QImage ovalOnly = render(W, L, L, W, false);
    const Oval oval{double(W), double(L)};

    // The rays that bound the dotted stretches, and the tabs' free ends.
    struct Stretch {
        QPointF rayFrom, rayTo, tabEndA, tabEndB;
    };
    const QList<Stretch> stretches{
        {{0, W - W / 10.0},
         {double(L / 10), double(W)},
         {double(L / 9), double(W - 9 * W / 48)},
         {double(9 * L / 48), double(W - W / 9)}},
        {{double(L - L / 10), double(W)},
         {double(L), double(W - W / 10)},
         {double(L - 9 * L / 48), double(W - W / 9)},
         {double(L - L / 9), double(W - 9 * W / 48)}},
    };
    for (const Stretch& s : stretches) {
        const QPointF from = oval.onRay(s.rayFrom);
        const QPointF to = oval.onRay(s.rayTo);
        // Each free end lies where the stretch begins or ends, within 2 dots...
        const double a = std::hypot(from.x() - s.tabEndA.x(), from.y() - s.tabEndA.y());
        const double b = std::hypot(to.x() - s.tabEndB.x(), to.y() - s.tabEndB.y());
        QVERIFY2(a <= 2 && b <= 2, qPrintable(QString("ends %1 and %2 dots away").arg(a).arg(b)));
        // ...and on the oval as drawn.
        QVERIFY(inkNear(ovalOnly, s.tabEndA, 2));
        QVERIFY(inkNear(ovalOnly, s.tabEndB, 2));

        // The stretch is broken, the oval beside it solid.
        const double t0 = oval.angleOfRay(s.rayFrom);
        const double t1 = oval.angleOfRay(s.rayTo);
        const double margin = 8.0 / std::max(W, L); // keep clear of the tab's own lines
        const double dotted = inkedShare(withTabs, oval, t0 + margin, t1 - margin);
        QVERIFY2(dotted > 0.1 && dotted < 0.7, qPrintable(QString::number(dotted)));
        QCOMPARE(inkedShare(withTabs, oval, t1 + margin, t1 + 0.3), 1.0);
        QCOMPARE(inkedShare(withTabs, oval, t0 - 0.3, t0 - margin), 1.0);
    }
}

void TestPainterCanvas::ovalWithoutTabsIsClosed() {
    for (const QSize cell : {QSize(900, 900), QSize(900, 600), QSize(300, 1200)}) {
        const QImage image =
            render(cell.height(), cell.width(), cell.width(), cell.height(), false);
        const Oval oval{double(cell.height()), double(cell.width())};
        QCOMPARE(inkedShare(image, oval, 0, 2 * pi), 1.0);
    }
}

void TestPainterCanvas::patternsKeepTheirPhysicalLength_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("inkInches");
    QTest::addColumn<double>("gapInches");
    QTest::newRow("dash") << int(psDash) << 1.0 / 16 << 1.0 / 32;
    QTest::newRow("dot") << int(psDot) << 1.0 / 96 << 1.0 / 32;
}

// Across and down, at equal and unequal resolutions (1440 x 720 dpi: the dots down are
// twice as long as across).
void TestPainterCanvas::patternsKeepTheirPhysicalLength() {
    QFETCH(int, style);
    QFETCH(double, inkInches);
    QFETCH(double, gapInches);
    const QList<QSize> resolutions{{300, 300},   {600, 600},  {1200, 1200},
                                   {2400, 2400}, {1440, 720}, {600, 1200}};
    for (const QSize& dpi : resolutions) {
        const int dpiX = dpi.width();
        const int dpiY = dpi.height();
        QImage image(dpiX + 20, dpiY + 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        PainterCanvas canvas;
        canvas.Attach(image, dpiX, dpiY);
        canvas.Pen().SetWidth(2);
        canvas.Pen().SetStyle(TPenStyle(style));
        canvas.MoveTo(20, 5);
        canvas.LineTo(dpiX, 5);
        canvas.MoveTo(5, 20);
        canvas.LineTo(5, dpiY);
        canvas.Detach();

        const QString at = QString("%1 x %2 dpi").arg(dpiX).arg(dpiY);
        for (const bool across : {true, false}) {
            const int dots = across ? dpiX : dpiY;
            const Runs runs = across ? runsAlong(image, {20, 5}, {dpiX - 1, 5})
                                     : runsAlong(image, {5, 20}, {5, dpiY - 1});
            QVERIFY2(runs.ink.size() > 2 && runs.gaps.size() > 2, qPrintable(at));
            // Whole runs only: the first and the last may be cut by the line's ends.
            for (int i = 1; i < runs.ink.size() - 1; ++i)
                QVERIFY2(std::abs(runs.ink[i] - inkInches * dots) <= 1.5,
                         qPrintable(QString("%1, %2: ink %3 dots")
                                        .arg(at, across ? "across" : "down")
                                        .arg(runs.ink[i])));
            for (int i = 1; i < runs.gaps.size() - 1; ++i)
                QVERIFY2(std::abs(runs.gaps[i] - gapInches * dots) <= 1.5,
                         qPrintable(QString("%1, %2: gap %3 dots")
                                        .arg(at, across ? "across" : "down")
                                        .arg(runs.gaps[i])));
        }
    }
}

void TestPainterCanvas::sameSheetAt300And1200Dpi() {
    // One 3 x 3 inch cookie; its dashed centre fold measured in inches.
    QList<double> dash, gap;
    for (const int dpi : {300, 1200}) {
        const int dots = 3 * dpi;
        const QImage sheet = render(dots, dots, dots, dots, true, dpi);
        const Runs fold = runsAlong(sheet, {dots / 2, dots / 4}, {dots / 2, 3 * (dots / 4)});
        dash << medianInches(fold.ink, dpi);
        gap << medianInches(fold.gaps, dpi);
    }
    QVERIFY2(std::abs(dash[0] - dash[1]) <= 1.0 / 300 && std::abs(gap[0] - gap[1]) <= 1.0 / 300,
             qPrintable(QString("dash %1 / %2 in, gap %3 / %4 in")
                            .arg(dash[0])
                            .arg(dash[1])
                            .arg(gap[0])
                            .arg(gap[1])));
    QVERIFY(std::abs(dash[0] - 1.0 / 16) <= 1.0 / 300);
}

QTEST_MAIN(TestPainterCanvas)
#include "tst_paintercanvas.moc"
