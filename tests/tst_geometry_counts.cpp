/*
 * Checks the arithmetic from a size control's position, counted in sixteenths of an inch, to a
 * cookie's extents in dots and the number that fit on a page. SetMetrics puts page size and
 * resolution into state that CookieDots and CookieCounts then read, so each test sets it before
 * calling them. The extents W and L go straight from the first function into the second. A cookie
 * lies with L across the page and W down it, and all divisions drop the remainder. If either
 * extent is zero, the count is expected to fail with EDivByZero.
 */
#include "geometry.h"
#include "metrics.h"
#include "platform/core/errors.h"
#include "prt.h"

#include <QtTest>

// Sizes from the size controls to inch texts, dots and the counts shown.
class TestGeometryCounts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data by name alone, and runs the
    // test once per row. Renaming one without the other separates a test from its rows.
    void inchText_data();
    void inchText();
    void counts_data();
    void counts();
    void countsFailWithoutDots_data();
    void countsFailWithoutDots();
};

void TestGeometryCounts::inchText_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("thousandths");
    QTest::addColumn<QString>("text");
    QTest::newRow("half inch") << 8 << 500 << ".500";
    // 9 sixteenths are 562.5 thousandths and the half is cut, not rounded; 15, 17 and 49 end on a
    // half in the same way.
    QTest::newRow("odd position cut") << 9 << 562 << ".562";
    QTest::newRow("just under an inch") << 15 << 937 << ".937";
    QTest::newRow("one inch") << 16 << 1000 << "1.000";
    QTest::newRow("odd above an inch") << 17 << 1062 << "1.062";
    QTest::newRow("default") << 48 << 3000 << "3.000";
    QTest::newRow("one step up") << 49 << 3062 << "3.062";
    QTest::newRow("eight inches") << 128 << 8000 << "8.000";
}

void TestGeometryCounts::inchText() {
    QFETCH(int, position);
    QFETCH(int, thousandths);
    QFETCH(QString, text);
    // The text is made from the expected thousandths, not from the computed ones, so the two steps
    // are checked independently.
    QCOMPARE(PositionToThousandths(std::int16_t(position)), thousandths);
    QCOMPARE(QString::fromStdString(ThousandthsText(thousandths)), text);
}

void TestGeometryCounts::counts_data() {
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("widthPosition");
    QTest::addColumn<int>("lengthPosition");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("L");
    QTest::addColumn<QString>("across");
    QTest::addColumn<QString>("down");
    QTest::newRow("600 dpi default")
        << 600 << 600 << 4800 << 6400 << 48 << 48 << 1800 << 1800 << "Cookies Across = 2"
        << "Cookies Down = 3";
    // W is 2 inches at 600 dpi, 1200 dots, and L is 1800. Across is 4800 / 1800 = 2 and down is
    // 6400 / 1200 = 5.
    QTest::newRow("2 by 3 inches")
        << 600 << 600 << 4800 << 6400 << 32 << 48 << 1200 << 1800 << "Cookies Across = 2"
        << "Cookies Down = 5";
    // Each extent takes the resolution of its own axis: W runs down, L across. (Taken
    // the other way round, W was 600 and L 1800 dots here: 1 across, 10 down.)
    QTest::newRow("300 x 600 dpi")
        << 300 << 600 << 2400 << 6400 << 32 << 48 << 1200 << 900 << "Cookies Across = 2"
        << "Cookies Down = 5";
    QTest::newRow("1200 x 600 dpi")
        << 1200 << 600 << 9600 << 6600 << 48 << 48 << 1800 << 3600 << "Cookies Across = 2"
        << "Cookies Down = 3";
    // 562 thousandths at 300 dpi are 168.6 dots, cut to 168; down is then 3300 / 168 = 19.
    QTest::newRow("width cut to a dot")
        << 300 << 300 << 2400 << 3300 << 9 << 48 << 168 << 900 << "Cookies Across = 2"
        << "Cookies Down = 19";
    // A cookie longer than the page is wide gives 4000 / 4800 = 0 across. That is a valid count,
    // not a failure, and the count down is still worked out.
    QTest::newRow("longer than the page")
        << 600 << 600 << 4000 << 6400 << 48 << 128 << 1800 << 4800 << "Cookies Across = 0"
        << "Cookies Down = 3";
}

void TestGeometryCounts::counts() {
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    QFETCH(int, widthPosition);
    QFETCH(int, lengthPosition);
    // The metrics outlive the row, so each row has to set its own before CookieDots runs.
    SetMetrics({"", pageWidth, pageHeight, dpiX, dpiY});

    const CookieExtents dots =
        CookieDots(std::int16_t(widthPosition), std::int16_t(lengthPosition));
    QTEST(int(dots.W), "W");
    QTEST(int(dots.L), "L");
    const CookieCountTexts texts = CookieCounts(dots.W, dots.L);
    QTEST(QString::fromStdString(texts.across), "across");
    QTEST(QString::fromStdString(texts.down), "down");
    // The numbers beside the texts are the ones the texts show.
    QCOMPARE(QString::fromStdString(texts.across),
             "Cookies Across = " + QString::number(texts.acrossCount));
    QCOMPARE(QString::fromStdString(texts.down),
             "Cookies Down = " + QString::number(texts.downCount));
}

void TestGeometryCounts::countsFailWithoutDots_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("widthPosition");
    QTest::addColumn<int>("lengthPosition");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("L");
    QTest::newRow("metrics never read") << 0 << 48 << 48 << 0 << 0;
    // At 1 dpi, 937 thousandths of an inch come to 0 dots and a full inch to 1. These two rows
    // make one extent zero at a time, so both divisors are covered.
    QTest::newRow("1 dpi, width under an inch") << 1 << 15 << 16 << 0 << 1;
    QTest::newRow("1 dpi, length under an inch") << 1 << 16 << 15 << 1 << 0;
}

void TestGeometryCounts::countsFailWithoutDots() {
    QFETCH(int, dpi);
    QFETCH(int, widthPosition);
    QFETCH(int, lengthPosition);
    SetMetrics({"", 0, 0, dpi, dpi});

    const CookieExtents dots =
        CookieDots(std::int16_t(widthPosition), std::int16_t(lengthPosition));
    QTEST(int(dots.W), "W");
    QTEST(int(dots.L), "L");
    try {
        CookieCounts(dots.W, dots.L);
        // QFAIL returns from the test, so getting here without an exception counts as a failure
        // and the catch is skipped.
        QFAIL("no failure");
    } catch (const EDivByZero& e) {
        QCOMPARE(QString::fromStdString(e.Message()), QString("Division by zero"));
    }
}

QTEST_APPLESS_MAIN(TestGeometryCounts)
#include "tst_geometry_counts.moc"
