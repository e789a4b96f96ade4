/*
 * Draws one cookie sheet twice, once into an image held whole and once into a BandedPng that is
 * then written to a buffer and read back, and compares the two pixel by pixel. Both drawings get
 * the same arguments, so the target is the only difference. The table varies the bytes a band may
 * take, the cookie size and the tabs.
 */
#include "geometry.h"
#include "platform/core/page/bandedpng.h"
#include "platform/core/page/paintertarget.h"
#include "platform/core/page/targetcanvas.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

// A PNG drawn band by band is the picture drawn whole, however the bands fall.
class TestBandedPng : public QObject {
    Q_OBJECT

private slots:
    void bandsJoinWithoutASeam_data();
    void bandsJoinWithoutASeam();
};

void TestBandedPng::bandsJoinWithoutASeam_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<long long>("bandBytes");
    QTest::addColumn<bool>("tabs");
    // Bands of 1, 7 and 100 rows of a 620-pixel page, and one band for all.
    QTest::newRow("one row a band") << 75 << 620LL * 4 << true;
    // A row takes 620 * 4 bytes. 877 rows make 125 bands of 7 and a last one of 2, so a short band
    // at the end is tried too.
    QTest::newRow("seven rows, half-inch cookies") << 75 << 7 * 620LL * 4 << true;
    QTest::newRow("a hundred rows, no tabs") << 150 << 100 * 620LL * 4 << false;
    QTest::newRow("one band") << 150 << 1024LL * 1024 * 1024 << true;
}

void TestBandedPng::bandsJoinWithoutASeam() {
    QFETCH(int, cell);
    QFETCH(long long, bandBytes);
    QFETCH(bool, tabs);
    constexpr int dpi = 150;
    const QSize page(620, 877); // A4 at 75 dpi, small enough to compare whole

    QImage whole(page, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        // The block ends the painter's life before the image is read for the comparison.
        PainterTarget painter(whole, dpi, dpi);
        TargetCanvas canvas;
        canvas.Attach(painter);
        DrawCookieSheet(canvas, cell, cell, page.width(), page.height(), tabs, {});
        canvas.Detach();
    }

    BandedPng png(page, dpi, dpi, bandBytes);
    TargetCanvas canvas;
    canvas.Attach(png);
    DrawCookieSheet(canvas, cell, cell, page.width(), page.height(), tabs, {});
    canvas.Detach();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(png.WriteTo(buffer));
    const QImage banded =
        QImage::fromData(buffer.data(), "PNG").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(banded.size(), page);
    // 150 / 0.0254 is 5905.5 dots a metre, which is rounded up.
    QCOMPARE(banded.dotsPerMeterX(), 5906); // 150 dpi
    int differing = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            differing += banded.pixel(x, y) != whole.pixel(x, y);
    QCOMPARE(differing, 0);
}

QTEST_GUILESS_MAIN(TestBandedPng)
#include "tst_bandedpng.moc"
