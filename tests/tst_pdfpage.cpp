#include "geometry.h"
#include "platform/core/page/pdfpage.h"
#include "platform/core/page/targetcanvas.h"
#include "platform/core/paper.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {

constexpr int dpi = 300;
constexpr int maxTies = 4; // pixels

// A4 as print queues describe it, in whole points.
Paper a4(const QMarginsF& margins = {}) {
    return {"A4", QSizeF(595, 842), margins};
}

// A sheet of W x L cells on the whole page, each cell a template or drawn out stroke by
// stroke.
QByteArray sheet(const Paper& paper, int dpiY, int W, int L, bool tabs, bool asTemplates,
                 TColor color = clBlack) {
    DeviceContext dc;
    dc.dpiX = dpi;
    dc.dpiY = dpiY;
    SetPaper(dc, paper, poPortrait);
    PdfPage page(dc.page, dpi, dpiY, "sheet");
    TargetCanvas canvas;
    canvas.Attach(page);
    canvas.Pen().SetColor(color);
    const int width = dc.horzResDots;
    const int height = dc.vertResDots;
    if (asTemplates) {
        DrawCookieSheet(canvas, W, L, width, height, tabs, {});
    } else {
        canvas.Pen().SetWidth(2);
        for (int x = 0; x + L <= width; x += L)
            for (int y = 0; y + W <= height; y += W)
                DrawCookie(canvas, x, y, W, L, tabs);
    }
    return page.Finish();
}

QString tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page as poppler renders it, at the sheet's resolution and without smoothing; a null image
// when it cannot.
QImage render(const QByteArray& pdf, const QTemporaryDir& folder, const QString& name) {
    QFile file(folder.filePath(name + ".pdf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    file.close();
    if (QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-aa", "no", "-aaVector", "no",
                                       "-singlefile", file.fileName(), folder.filePath(name)}) != 0)
        return {};
    return QImage(folder.filePath(name + ".ppm")).convertToFormat(QImage::Format_RGB32);
}

// The lengths of the first runs of ink and of paper along a row or a column of the image,
// from its start.
std::pair<int, int> firstDashAndGap(const QImage& image, bool alongX, int at) {
    const int length = alongX ? image.width() : image.height();
    const auto ink = [&](int i) {
        return qGray(alongX ? image.pixel(i, at) : image.pixel(at, i)) < 128;
    };
    int i = 0;
    while (i < length && !ink(i))
        ++i;
    const int dashStart = i;
    while (i < length && ink(i))
        ++i;
    const int gapStart = i;
    while (i < length && !ink(i))
        ++i;
    return {gapStart - dashStart, i - gapStart};
}

int count(const QByteArray& pdf, const QByteArray& what) {
    return int(pdf.count(what));
}

} // namespace

// The PDF page that the print service and PDF files get.
class TestPdfPage : public QObject {
    Q_OBJECT

private slots:
    void templatesRenderAsDrawnOut_data();
    void templatesRenderAsDrawnOut();
    void equalTemplatesGoOutOnce();
    void titleOfAnyText();
    void dashesAsLongDownAsAcross_data();
    void dashesAsLongDownAsAcross();
};

void TestPdfPage::templatesRenderAsDrawnOut_data() {
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("L");
    QTest::addColumn<bool>("tabs");
    QTest::newRow("3 inches, tabs") << QMarginsF() << 300 << 900 << 900 << true;
    QTest::newRow("narrow, no tabs") << QMarginsF() << 300 << 150 << 450 << false;
    QTest::newRow("margins") << QMarginsF(10, 42, 22, 20) << 300 << 600 << 750 << true;
    QTest::newRow("600 dpi down") << QMarginsF() << 600 << 1800 << 900 << true;
}

void TestPdfPage::templatesRenderAsDrawnOut() {
    QFETCH(QMarginsF, margins);
    QFETCH(int, dpiY);
    QFETCH(int, W);
    QFETCH(int, L);
    QFETCH(bool, tabs);
    const QTemporaryDir folder;
    const QImage placed = render(sheet(a4(margins), dpiY, W, L, tabs, true), folder, "placed");
    const QImage drawn = render(sheet(a4(margins), dpiY, W, L, tabs, false), folder, "drawn");
    QVERIFY(!placed.isNull() && !drawn.isNull());
    QCOMPARE(placed.size(), drawn.size());
    QStringList differing;
    for (int y = 0; y < placed.height(); ++y) {
        if (std::memcmp(placed.constScanLine(y), drawn.constScanLine(y),
                        size_t(placed.bytesPerLine())) == 0)
            continue;
        for (int x = 0; x < placed.width(); ++x)
            if (placed.pixel(x, y) != drawn.pixel(x, y))
                differing << QString("%1,%2: %3 for %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(qGray(placed.pixel(x, y)))
                                 .arg(qGray(drawn.pixel(x, y)));
    }
    // Where a stroke ends exactly on a pixel's edge the rasterizer may decide either way
    // by the last bit of its arithmetic; a misplaced or mis-drawn template differs in
    // thousands of pixels.
    QVERIFY2(differing.size() <= maxTies, qPrintable(differing.mid(0, 10).join("; ")));
    // The first oval touches the printable area's left edge halfway down its cell.
    const QPoint touch(int(margins.left() * dpi / 72) + 2,
                       int(margins.top() * dpi / 72) + W / 2 * dpi / dpiY);
    int darkest = 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            darkest = std::min(darkest, qGray(placed.pixel(touch + QPoint(dx, dy))));
    QVERIFY2(darkest < 128, qPrintable(QString::number(darkest)));
}

void TestPdfPage::equalTemplatesGoOutOnce() {
    // The densest sheet: half-inch cookies, 16 across and 23 down.
    const QByteArray black = sheet(a4(), dpi, 150, 150, true, true);
    QCOMPARE(count(black, "/Subtype /Form"), 1);
    QCOMPARE(count(black, " Do Q"), 0); // the placements are in the compressed page
    QVERIFY2(black.size() <= 16 * 1024, qPrintable(QString::number(black.size())));
    const QTemporaryDir folder;
    QFile file(folder.filePath("dense.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(black) == black.size());
    file.close();
    const QString info = tool("pdfinfo", {file.fileName()});
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+595 x 842 pts")), qPrintable(info));

    // A template in another pen is another template.
    PdfPage page(FrameFor(a4(), poPortrait), dpi, dpi, {});
    TargetCanvas canvas;
    canvas.Attach(page);
    canvas.Pen().SetWidth(2);
    for (const TColor color : {clBlue, clRed, clBlue}) {
        canvas.Pen().SetColor(color);
        canvas.BeginCell(0, 0);
        DrawCookie(canvas, 0, 0, 900, 900, true);
        canvas.EndCell();
    }
    QCOMPARE(count(page.Finish(), "/Subtype /Form"), 2);
}

void TestPdfPage::titleOfAnyText() {
    const QString title = "Cookies (a \\ b) – Glück";
    PdfPage page(FrameFor(a4(), poPortrait), dpi, dpi, title.toStdString());
    const QByteArray pdf = page.Finish();
    const QTemporaryDir folder;
    QFile file(folder.filePath("title.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();
    const QString info = tool("pdfinfo", {file.fileName()});
    QVERIFY2(info.contains("Title:           " + title + "\n"), qPrintable(info));
}

void TestPdfPage::dashesAsLongDownAsAcross_data() {
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::newRow("300 x 300 dpi") << 300 << 300;
    QTest::newRow("1440 x 720 dpi") << 1440 << 720;
    QTest::newRow("600 x 1200 dpi") << 600 << 1200;
}

// A dash is 1/16 inch and its gap 1/32, across the page and down it, whatever the
// printer's dots: one line each way, rendered at the printer's resolution.
void TestPdfPage::dashesAsLongDownAsAcross() {
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    DeviceContext dc;
    dc.dpiX = dpiX;
    dc.dpiY = dpiY;
    SetPaper(dc, a4(), poPortrait);
    PdfPage page(dc.page, dpiX, dpiY, "dashes");
    TargetCanvas canvas;
    canvas.Attach(page);
    canvas.Pen().SetWidth(2);
    canvas.Pen().SetStyle(psDash);
    const int inchX = dpiX;
    const int inchY = dpiY;
    canvas.MoveTo(0, inchY / 2);
    canvas.LineTo(inchX, inchY / 2);
    canvas.MoveTo(inchX * 2, inchY);
    canvas.LineTo(inchX * 2, inchY * 2);
    const QByteArray pdf = page.Finish();

    const QTemporaryDir folder;
    QFile file(folder.filePath("dashes.pdf"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();
    QCOMPARE(QProcess::execute("pdftoppm",
                               {"-rx", QString::number(dpiX), "-ry", QString::number(dpiY), "-W",
                                QString::number(3 * inchX), "-H", QString::number(3 * inchY), "-aa",
                                "no", "-aaVector", "no", "-gray", "-singlefile", file.fileName(),
                                folder.filePath("dashes")}),
             0);
    const QImage image(folder.filePath("dashes.pgm"));
    QVERIFY(!image.isNull());
    const auto [acrossDash, acrossGap] = firstDashAndGap(image, true, inchY / 2);
    const auto [downDash, downGap] = firstDashAndGap(image, false, inchX * 2);
    const QString measured = QString("across %1 + %2 of %3 dpi, down %4 + %5 of %6 dpi")
                                 .arg(acrossDash)
                                 .arg(acrossGap)
                                 .arg(dpiX)
                                 .arg(downDash)
                                 .arg(downGap)
                                 .arg(dpiY);
    QVERIFY2(std::abs(acrossDash - dpiX / 16.0) <= 1 && std::abs(acrossGap - dpiX / 32.0) <= 1,
             qPrintable(measured));
    QVERIFY2(std::abs(downDash - dpiY / 16.0) <= 1 && std::abs(downGap - dpiY / 32.0) <= 1,
             qPrintable(measured));
}

QTEST_GUILESS_MAIN(TestPdfPage)
#include "tst_pdfpage.moc"
