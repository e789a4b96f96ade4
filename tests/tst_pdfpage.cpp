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

QTEST_GUILESS_MAIN(TestPdfPage)
#include "tst_pdfpage.moc"
