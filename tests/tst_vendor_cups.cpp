#include "cupstestcase.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "printerdescriptions.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

constexpr char queue[] = "Vendor";
constexpr double pointsPerInch = 72;
constexpr int cookieInches = 3;

QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool dark(const QImage& image, int x, int y) {
    return image.valid(x, y) && qGray(image.pixel(x, y)) < 128;
}

// The centre of the run of ink along a line of the image that lies nearest to target;
// -1 when the line has no ink.
double runNearest(const QImage& image, bool alongX, int at, double target) {
    const int length = alongX ? image.width() : image.height();
    double best = -1;
    for (int i = 0; i < length;) {
        const auto ink = [&](int j) { return alongX ? dark(image, j, at) : dark(image, at, j); };
        if (!ink(i)) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && ink(i))
            ++i;
        const double centre = (start + i - 1) / 2.0;
        if (best < 0 || std::abs(centre - target) < std::abs(best - target))
            best = centre;
    }
    return best;
}

} // namespace

// The printable area, the page and the ink, on printer descriptions of several makers
// as Debian ships them, each printed through the private scheduler to a stopped queue
// whose spool keeps the document as it was handed over.
class TestVendorCups : public CupsTestCase {
    Q_OBJECT

private slots:
    void init() { seams_ = std::make_unique<PrintSeams>(); }
    void cleanup() {
        seams_.reset();
        print_service::Lpadmin({"-x", queue});
    }
    void printedTrueToTheDescription_data();
    void printedTrueToTheDescription();

private:
    std::unique_ptr<PrintSeams> seams_;
};

void TestVendorCups::printedTrueToTheDescription_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("landscape");
    // The resolution that the description's marked choices set (HWResolution), along the
    // sheet's width and height.
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    // Where not empty, the description's default, of which it has only variants: paper is
    // the variant that the sheet is to be printed on.
    QTest::addColumn<QString>("onlyVariants");

    const QString hp = "hplip-data:0/ppd/hplip/HP/";
    const QString openprinting = "openprinting-ppds:0/ppd/openprinting/";
    const QString epson = "gutenprint.5.3://escp2-r200/expert";
    // Paper dimensions of 595.44 x 841.68 pt, the imageable area off whole points.
    QTest::newRow("HP LaserJet 4250, A4")
        << hp + "hp-laserjet_4250-pcl3.ppd"
        << "A4" << QStringList{} << false << 600 << 600 << QString();
    QTest::newRow("HP LaserJet 4250, A5, draft")
        << hp + "hp-laserjet_4250-pcl3.ppd"
        << "A5" << QStringList{"OutputMode=Draft"} << false << 300 << 300 << QString();
    QTest::newRow("HP Deskjet 1220c, A4")
        << hp + "hp-deskjet_1220c.ppd"
        << "A4" << QStringList{} << false << 300 << 300 << QString();
    // "12.0 12.24 583.08 829.92": 4759 x 6814 dots exactly, one less from libcups's floats.
    QTest::newRow("Brother, A4") << openprinting + "Brother/BR2600CN_GPL.ppd"
                                 << "A4" << QStringList{} << false << 600 << 600 << QString();
    QTest::newRow("Samsung, A5, landscape by default")
        << openprinting + "Samsung/PS/Samsung_C140x_Series.ppd"
        << "A5" << QStringList{"orientation-requested-default=4"} << true << 600 << 600
        << QString();
    QTest::newRow("Canon, A4") << openprinting + "Canon/cnadv400x1g.ppd"
                               << "A4" << QStringList{} << false << 600 << 600 << QString();
    QTest::newRow("Lexmark, A5 of 419.76 x 595.44 pt, 1200 dpi")
        << openprinting + "Lexmark/Lexmark_E460dw.ppd"
        << "A5" << QStringList{"Resolution=1200dpi"} << false << 1200 << 1200 << QString();
    // Named "1200x600dpi", the choice sets the device to 600 x 600.
    QTest::newRow("Lexmark, A4, its default quality")
        << openprinting + "Lexmark/Lexmark_E460dw.ppd"
        << "A4" << QStringList{} << false << 600 << 600 << QString();
    // Named "361x360dpi", Gutenprint's default sets 720 x 360.
    QTest::newRow("Epson, A4, 720 x 360 dpi")
        << epson << "A4" << QStringList{} << false << 720 << 360 << QString();
    QTest::newRow("Epson, Letter, 1440 x 720 dpi, landscape by default")
        << epson << "Letter"
        << QStringList{"Resolution=1440x720dpi", "orientation-requested-default=4"} << true << 1440
        << 720 << QString();
    // Its A5.Duplex without the plain A5, as the default: the scheduler prints on the
    // variant, and so the sheet is measured on it.
    QTest::newRow("HP Deskjet 1220c, its default A5 only as A5.Duplex")
        << hp + "hp-deskjet_1220c.ppd"
        << "A5.Duplex" << QStringList{} << false << 300 << 300 << QString("A5");
    QTest::newRow("cups-pdf, A4") << QString(print_service::pdfPrinterPpd) << "A4" << QStringList{}
                                  << false << 300 << 300 << QString();
}

void TestVendorCups::printedTrueToTheDescription() {
    QFETCH(QString, source);
    QFETCH(QString, paper);
    QFETCH(QStringList, options);
    QFETCH(bool, landscape);
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(QString, onlyVariants);
    // A landscape page's width runs down the device.
    if (landscape)
        std::swap(dpiX, dpiY);

    QByteArray ppd = PpdText(source);
    if (ppd.isEmpty())
        QSKIP(qPrintable("not installed: " + source));
    if (!onlyVariants.isEmpty())
        ppd = WithOnlyVariantsOf(ppd, onlyVariants);
    const QTemporaryDir folder;
    const QString ppdPath = folder.filePath("vendor.ppd");
    {
        QFile file(ppdPath);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ppd) == ppd.size());
    }
    QVERIFY(print_service::AddPdfPrinter(queue, ppdPath));
    QStringList admin{"-p", queue};
    if (onlyVariants.isEmpty())
        admin << "-o"
              << "PageSize=" + paper;
    for (const QString& option : options)
        admin << "-o" << option;
    QVERIFY(print_service::Lpadmin(admin));
    QCOMPARE(QProcess::execute("cupsdisable", {queue}), 0);

    TestHome home;
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter(queue));
    PrintCookieSheet(48, 48, "Cookies Across = 0", "Cookies Down = 0", "3.000", "3.000", 0, true);

    // The printable area from the description's own numbers, turned for landscape.
    const QList<double> sheet = PpdNumbers(ppd, "PaperDimension", paper);
    const QList<double> area = PpdNumbers(ppd, "ImageableArea", paper);
    QCOMPARE(sheet.size(), 2);
    QCOMPARE(area.size(), 4);
    const double areaAcross = landscape ? area[3] - area[1] : area[2] - area[0];
    const double areaDown = landscape ? area[2] - area[0] : area[3] - area[1];
    const QStringList lines = QString::fromUtf8(home.readLog()).split("\r\n");
    QCOMPARE(lines.value(2), QString("Printable area is X =%1 Y =%2")
                                 .arg(WholeDots(areaAcross, dpiX))
                                 .arg(WholeDots(areaDown, dpiY)));
    QCOMPARE(lines.value(3), "dpi =" + QString::number(dpiX));

    // The document's page is the paper itself.
    // The newest in the spool: the page as the program handed it over.
    const QStringList spooled = print_service::SpooledDocuments();
    const QString document = spooled.isEmpty() ? QString() : spooled.last();
    QVERIFY2(!document.isEmpty(), "no document in the spool");
    const QRegularExpressionMatch size =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)")
            .match(output("pdfinfo", {document}));
    QVERIFY(size.hasMatch());
    const double pageAcross = landscape ? sheet[1] : sheet[0];
    const double pageDown = landscape ? sheet[0] : sheet[1];
    QVERIFY2(std::abs(size.captured(1).toDouble() - pageAcross) < 0.01 &&
                 std::abs(size.captured(2).toDouble() - pageDown) < 0.01,
             qPrintable(size.captured(0)));

    // The first cookie, rendered at the printer's own resolution on each axis: its ink
    // starts at the printable area's corner, and it is 3 inches each way within a dot at
    // either side.
    // A landscape page has the portrait's bottom edge on the left.
    const double cornerX = (landscape ? area[1] : area[0]) * dpiX / pointsPerInch;
    const double cornerY = (landscape ? area[0] : pageDown - area[3]) * dpiY / pointsPerInch;
    const int L = cookieInches * dpiX;
    const int W = cookieInches * dpiY;
    const int left = std::max(0, int(cornerX) - 8);
    const int top = std::max(0, int(cornerY) - 8);
    const int width = L + 16;
    const int height = W + 16;
    QCOMPARE(QProcess::execute("pdftoppm", {"-rx",
                                            QString::number(dpiX),
                                            "-ry",
                                            QString::number(dpiY),
                                            "-x",
                                            QString::number(left),
                                            "-y",
                                            QString::number(top),
                                            "-W",
                                            QString::number(width),
                                            "-H",
                                            QString::number(height),
                                            "-aa",
                                            "no",
                                            "-aaVector",
                                            "no",
                                            "-gray",
                                            "-png",
                                            "-singlefile",
                                            document,
                                            folder.filePath("corner")}),
             0);
    const QImage corner(folder.filePath("corner.png"));
    QVERIFY(!corner.isNull());
    const double x0 = cornerX - left;
    const double y0 = cornerY - top;
    // The oval is symmetric: the middle of its top edge lies half a cookie across from
    // the corner, the middle of its left edge half a cookie down.
    const double topMiddle = runNearest(corner, true, int(std::lround(y0)), x0 + L / 2.0);
    const double leftMiddle = runNearest(corner, false, int(std::lround(x0)), y0 + W / 2.0);
    const QString measured = QString("corner %1,%2: top middle at %3, left middle at %4")
                                 .arg(x0)
                                 .arg(y0)
                                 .arg(topMiddle)
                                 .arg(leftMiddle);
    QVERIFY2(std::abs(2 * (topMiddle - x0) - L) <= 2 && std::abs(2 * (leftMiddle - y0) - W) <= 2,
             qPrintable(measured));
    // Nothing is inked above or left of the area, but for the pen's half width and the
    // rasteriser's rounding of a line to whole pixels.
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            if (dark(corner, x, y) && (x < x0 - 2 || y < y0 - 2))
                QFAIL(qPrintable(QString("ink at %1,%2, %3").arg(x).arg(y).arg(measured)));
}

QTEST_GUILESS_MAIN(TestVendorCups)
#include "tst_vendor_cups.moc"
