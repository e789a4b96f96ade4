#include "cupstestcase.h"
#include "devicepage.h"
#include "geometry.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "printerdescriptions.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

constexpr double pointsPerInch = 72;
constexpr double metresPerInch = 0.0254;
constexpr std::int16_t cookieSixteenths = 48; // 3 inches each way
constexpr int receiveMs = 120000;

int dpiOf(int dotsPerMetre) {
    return int(std::lround(dotsPerMetre * metresPerInch));
}

// The line of the log that starts with prefix, without it.
QString logValue(const QByteArray& log, const QString& prefix) {
    for (const QString& line : QString::fromUtf8(log).split("\r\n"))
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

// A description as Debian ships it, with what a row changes in it.
QByteArray description(const QString& source, const QString& paper, const QString& area,
                       const QString& resolution) {
    QByteArray ppd = PpdText(source);
    if (ppd.isEmpty())
        return ppd;
    if (!area.isEmpty())
        ppd = WithImageableArea(ppd, paper, area);
    if (!resolution.isEmpty()) {
        // One more resolution choice, the default: "1200x600dpi" sets the device to that.
        const QStringList dots = QString(resolution).remove("dpi").split('x');
        const QString choice =
            QString("*Resolution %1: \"<</HWResolution [%2 %3]>> setpagedevice\"\n")
                .arg(resolution, dots.value(0), dots.value(1));
        QString text = QString::fromLatin1(ppd);
        text.replace(
            QRegularExpression(R"(^\*DefaultResolution:.*$)", QRegularExpression::MultilineOption),
            "*DefaultResolution: " + resolution + "\n" + choice.trimmed());
        ppd = text.toLatin1();
    }
    return ppd;
}

} // namespace

// The program's sheet through the print service's own filters (pdftopdf, then pdftops
// or Ghostscript) to what a network printer gets, the PostScript rendered at the
// printer's resolution: ink only on the printable area but for half a pen, the sheet
// from the printable corner, every cookie its true size.
class TestFiltersCups : public CupsTestCase {
    Q_OBJECT

private slots:
    void init() { seams_ = std::make_unique<PrintSeams>(); }
    void cleanup() {
        seams_.reset();
        if (!queue_.isEmpty())
            print_service::Lpadmin({"-x", queue_});
        queue_.clear();
    }
    void sheetAsThePrinterGetsIt_data();
    void sheetAsThePrinterGetsIt();
    void sheetOnADescriptionWithoutOrientation_data();
    void sheetOnADescriptionWithoutOrientation();
    void numberUpWhateverTheQueueSets_data();
    void numberUpWhateverTheQueueSets();
    void sheetWhateverTheQueueSets_data();
    void sheetWhateverTheQueueSets();
    void landscapeWhateverTheQueueSets_data();
    void landscapeWhateverTheQueueSets();

private:
    static void addColumns();
    void printAndMeasure();
    std::unique_ptr<PrintSeams> seams_;
    QString queue_;
};

void TestFiltersCups::addColumns() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("paper");
    // The printable area made unequal on every side, so that a sheet turned the wrong
    // way lands in a margin: left, bottom, right, top in points.
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("resolution"); // a choice added as the default
    QTest::addColumn<bool>("landscape");
    // Where the printable area's first corner lands on the sheet as the printer holds
    // it, portrait: the filters turn a landscape page as the description's
    // *LandscapeOrientation says, and the other way where it says nothing.
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("defaults"); // the queue's own, for every job
}

void TestFiltersCups::sheetAsThePrinterGetsIt_data() {
    addColumns();
    const QString openprinting = "openprinting-ppds:0/ppd/openprinting/";
    const QString oki = openprinting + "Oki/OK5700_a.ppd";               // Plus90
    const QString lexmark = openprinting + "Lexmark/Lexmark_E460dw.ppd"; // Minus90
    const QString uneven = "8.5 36 406 583";                             // A5: 420 x 595
    QTest::newRow("OKI C5700, Plus90, A5, portrait")
        << oki << "A5" << uneven << "" << false << "top left"
        << "Filtered" << QStringList{};
    QTest::newRow("OKI C5700, Plus90, A5, landscape")
        << oki << "A5" << uneven << "" << true << "bottom left"
        << "Filtered" << QStringList{};
    QTest::newRow("Lexmark E460dw, Minus90, A5, landscape")
        << lexmark << "A5" << uneven << "" << true << "top right"
        << "Filtered" << QStringList{};
    // The queue's name reaches the service escaped once: the description's metrics, not
    // the IPP attributes' near them.
    QTest::newRow("Lexmark E460dw, A5, landscape, queue Büro-Drucker")
        << lexmark << "A5" << uneven << "" << true << "top right"
        << "Büro-Drucker" << QStringList{};
    // The sheet at its true size whatever the queue would do to other jobs.
    QTest::newRow("OKI C5700, A5, a queue that fits every page to its paper")
        << oki << "A5" << uneven << "" << false << "top left"
        << "Filtered" << QStringList{"fit-to-page-default=true", "print-scaling-default=fit"};
}

// A description that says nothing of how it turns a landscape page: the other way.
void TestFiltersCups::sheetOnADescriptionWithoutOrientation_data() {
    addColumns();
    const QString brother = "openprinting-ppds:0/ppd/openprinting/Brother/BR5050_2_GPL.ppd";
    const QString uneven = "8.5 36 406 583"; // A5: 420 x 595
    QTest::newRow("Brother HL-5050, no orientation, A5, portrait")
        << brother << "A5" << uneven << "" << false << "top left"
        << "Filtered" << QStringList{};
    QTest::newRow("Brother HL-5050, no orientation, A5, landscape")
        << brother << "A5" << uneven << "" << true << "top right"
        << "Filtered" << QStringList{};
    QTest::newRow("Brother HL-5050, no orientation, A4, landscape, 1200 x 600 dpi")
        << brother << "A4"
        << "12 40 570 826"
        << "1200x600dpi" << true << "top right"
        << "Filtered" << QStringList{};
    QTest::newRow("Brother HL-5050, A5, portrait on a queue that prints landscape")
        << brother << "A5" << uneven << "" << false << "top left"
        << "Filtered" << QStringList{"orientation-requested-default=4"};
}

// Whatever the queue's administrator set for every job, the sheet comes out as on a
// queue without defaults: each default that pdftopdf and the filters after it apply to
// a page's size, place, turn or mirror (those that do not move ink, as number-up-layout,
// position, page-left, scaling or fill once print-scaling is none, need no row). Three
// tables, which ctest runs side by side: the number-up defaults, the other defaults, and
// both on a landscape sheet; each ends with all of them at once.
namespace {
const QString oki = "openprinting-ppds:0/ppd/openprinting/Oki/OK5700_a.ppd"; // Plus90
const QString lexmark =
    "openprinting-ppds:0/ppd/openprinting/Lexmark/Lexmark_E460dw.ppd"; // Minus90
const QString uneven = "8.5 36 406 583";
const QStringList numberUps{"number-up-default=2", "number-up-default=4", "number-up-default=6"};
const QStringList others{"page-border-default=double-thick",
                         "mirror-default=true",
                         "page-set-default=even",
                         "page-ranges-default=2",
                         "booklet-default=on",
                         "landscape-default=true"};

QStringList allAtOnce() {
    return QStringList(numberUps.mid(2)) + others +
           QStringList{"number-up-layout-default=btrl", "position-default=bottom-right",
                       "pdfAutoRotate-default=false",   "fit-to-page-default=true",
                       "print-scaling-default=fit",     "orientation-requested-default=5"};
}

void portraitRows(const QStringList& options) {
    for (const QString& option : options)
        QTest::newRow(qPrintable("OKI C5700, A5, " + option))
            << oki << "A5" << uneven << "" << false << "top left"
            << "Filtered" << QStringList{option};
}
} // namespace

void TestFiltersCups::numberUpWhateverTheQueueSets_data() {
    addColumns();
    portraitRows(numberUps);
    QTest::newRow("OKI C5700, A5, all of them at once")
        << oki << "A5" << uneven << "" << false << "top left"
        << "Filtered" << allAtOnce();
}

void TestFiltersCups::sheetWhateverTheQueueSets_data() {
    addColumns();
    portraitRows(others);
}

void TestFiltersCups::landscapeWhateverTheQueueSets_data() {
    addColumns();
    // A landscape page reaches the filters as wide as it is: they turn it onto the sheet.
    for (const QString& option :
         {QString("number-up-default=2"), QString("pdfAutoRotate-default=false")})
        QTest::newRow(qPrintable("Lexmark E460dw, A5, landscape, " + option))
            << lexmark << "A5" << uneven << "" << true << "top right"
            << "Filtered" << QStringList{option};
    QTest::newRow("Lexmark E460dw, A5, landscape, all of them at once")
        << lexmark << "A5" << uneven << "" << true << "top right"
        << "Filtered" << allAtOnce();
}

void TestFiltersCups::sheetAsThePrinterGetsIt() {
    printAndMeasure();
}

void TestFiltersCups::sheetOnADescriptionWithoutOrientation() {
    printAndMeasure();
}

void TestFiltersCups::sheetWhateverTheQueueSets() {
    printAndMeasure();
}
void TestFiltersCups::numberUpWhateverTheQueueSets() {
    printAndMeasure();
}
void TestFiltersCups::landscapeWhateverTheQueueSets() {
    printAndMeasure();
}

void TestFiltersCups::printAndMeasure() {
    QFETCH(QString, source);
    QFETCH(QString, paper);
    QFETCH(QString, area);
    QFETCH(QString, resolution);
    QFETCH(bool, landscape);
    QFETCH(QString, corner);
    QFETCH(QString, queue);
    QFETCH(QStringList, defaults);

    const QByteArray ppd = description(source, paper, area, resolution);
    if (ppd.isEmpty())
        QSKIP(qPrintable("not installed: " + source));
    const QTemporaryDir folder;
    QFile file(folder.filePath("filtered.ppd"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ppd) == ppd.size());
    file.close();
    SocketPrinter printer;
    queue_ = queue;
    QStringList admin{
        "-p", queue, "-v", printer.Uri(), "-P", file.fileName(), "-o", "PageSize=" + paper, "-E"};
    for (const QString& option : defaults)
        admin << "-o" << option;
    QVERIFY(print_service::Lpadmin(admin));

    TestHome home;
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter(queue.toStdString()));
    PrinterSettings settings = Printer().Settings();
    settings.orientation = landscape ? poLandscape : poPortrait;
    Printer().SetSettings(settings);
    ReadPrinterMetrics();
    const CookieExtents cookie = CookieDots(cookieSixteenths, cookieSixteenths);
    const CookieCountTexts counts = CookieCounts(cookie.W, cookie.L);
    PrintCookieSheet(cookieSixteenths, cookieSixteenths, counts.across, counts.down, "3.000",
                     "3.000", 0, true);

    const QByteArray job = printer.Receive(receiveMs);
    QVERIFY2(!job.isEmpty(), "the printer got nothing");
    // At the program's resolution, unless the job sets the device's own.
    const QImage sheet = landscape ? RenderPostScript(job, PrtDpiY, PrtDpiX)
                                   : RenderPostScript(job, PrtDpiX, PrtDpiY);
    QVERIFY2(!sheet.isNull(), "Ghostscript cannot render what the printer got");
    const int deviceX = dpiOf(sheet.dotsPerMeterX());
    const int deviceY = dpiOf(sheet.dotsPerMeterY());

    // The program's resolution is the device's along the page's width and height.
    QCOMPARE(PrtDpiX, landscape ? deviceY : deviceX);
    QCOMPARE(PrtDpiY, landscape ? deviceX : deviceY);
    QCOMPARE(logValue(home.readLog(), "dpi ="), QString::number(PrtDpiX));

    // The printable area in the device's pixels, as the description gives it: from the
    // sheet's lower left corner, where PostScript measures from (pdftops gives the sheet
    // whole points: 595.44 becomes 595).
    const QList<double> a = PpdNumbers(ppd, "ImageableArea", paper);
    QCOMPARE(a.size(), 4);
    const QRectF printable(
        QPointF(a[0] * deviceX / pointsPerInch, sheet.height() - a[3] * deviceY / pointsPerInch),
        QPointF(a[2] * deviceX / pointsPerInch, sheet.height() - a[1] * deviceY / pointsPerInch));
    const QString placement = SheetPlacement(
        sheet, CookieSheetOnPage(printable, corner, landscape, {deviceX, deviceY},
                                 {PrtDpiX, PrtDpiY}, {counts.acrossCount, counts.downCount}));
    QVERIFY2(placement.isEmpty(), qPrintable(placement));
}

QTEST_GUILESS_MAIN(TestFiltersCups)
#include "tst_filters_cups.moc"
