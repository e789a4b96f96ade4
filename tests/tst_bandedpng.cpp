#include "geometry.h"
#include "platform/core/page/bandedpng.h"
#include "platform/core/page/paintertarget.h"
#include "platform/core/page/targetcanvas.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

// A PNG drawn band by band is the picture drawn whole, however the bands fall, in grey
// where the pen is grey and in colour where it is not.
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
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<bool>("grey"); // written as a grey picture
    // Bands of 1, 7 and 100 rows of a 620-pixel page, and one band for all.
    QTest::newRow("one row a band") << 75 << 620LL * 4 << true << clBlack << true;
    QTest::newRow("seven rows, half-inch cookies")
        << 75 << 7 * 620LL * 4 << true << clBlack << true;
    QTest::newRow("a hundred rows, no tabs") << 150 << 100 * 620LL * 4 << false << clBlack << true;
    QTest::newRow("one band") << 150 << 1024LL * 1024 * 1024 << true << clBlack << true;
    QTest::newRow("in grey") << 75 << 7 * 620LL * 4 << true << RGB(128, 128, 128) << true;
    QTest::newRow("in red") << 75 << 7 * 620LL * 4 << true << RGB(255, 0, 0) << false;
    QTest::newRow("in a colour near grey")
        << 75 << 7 * 620LL * 4 << true << RGB(128, 128, 129) << false;
}

void TestBandedPng::bandsJoinWithoutASeam() {
    QFETCH(int, cell);
    QFETCH(long long, bandBytes);
    QFETCH(bool, tabs);
    QFETCH(TColor, colour);
    QFETCH(bool, grey);
    constexpr int dpi = 150;
    const QSize page(620, 877); // A4 at 75 dpi, small enough to compare whole

    QImage whole(page, QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        PainterTarget painter(whole, dpi, dpi);
        TargetCanvas canvas;
        canvas.Pen().SetColor(colour);
        canvas.Attach(painter);
        DrawCookieSheet(canvas, cell, cell, page.width(), page.height(), tabs, {});
        canvas.Detach();
    }

    BandedPng png(page, dpi, dpi, bandBytes);
    TargetCanvas canvas;
    canvas.Pen().SetColor(colour);
    canvas.Attach(png);
    DrawCookieSheet(canvas, cell, cell, page.width(), page.height(), tabs, {});
    canvas.Detach();
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(png.WriteTo(buffer));
    const QImage read = QImage::fromData(buffer.data(), "PNG");
    QCOMPARE(read.format() == QImage::Format_Grayscale8, grey);
    const QImage banded = read.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(banded.size(), page);
    QCOMPARE(banded.dotsPerMeterX(), 5906); // 150 dpi
    int differing = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            differing += banded.pixel(x, y) != whole.pixel(x, y);
    QCOMPARE(differing, 0);
}

QTEST_GUILESS_MAIN(TestBandedPng)
#include "tst_bandedpng.moc"
