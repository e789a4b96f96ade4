#include "devicepage.h"
#include "fc1.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "windowseams.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <cmath>

namespace {

using print_service::Driverless;

// What the printers' attributes say (driverless-printer.attrs and
// driverless-borderless.attrs) of their default papers, in millimetres: A5 with margins
// that differ on every side, and A4 without margins; one resolution.
struct Sheet {
    double widthMm, lengthMm;
    double leftMm, rightMm, topMm, bottomMm;
};
constexpr Sheet a5{148, 210, 3, 5, 4, 12.7};
constexpr Sheet a4Borderless{210, 297, 0, 0, 0, 0};
constexpr int dpi = 600;
constexpr double mmPerInch = 25.4;
constexpr int cookieDots = 3 * dpi;
constexpr int waitMs = 120000;

Sheet sheetOf(Driverless printer) {
    return printer == Driverless::Borderless ? a4Borderless : a5;
}

int wholeDots(double mm) {
    return int(std::floor(mm / mmPerInch * dpi + 1e-6));
}

QSize printableDots(const Sheet& sheet) {
    return {wholeDots(sheet.widthMm - sheet.leftMm - sheet.rightMm),
            wholeDots(sheet.lengthMm - sheet.topMm - sheet.bottomMm)};
}

// The printable area on the printer's portrait sheet, in its pixels. The filters draw
// the page from the lower edge of a sheet of the nearest whole points (A5's 595.28 pt
// as 595, A4's 841.89 as 842), so the page lies that fraction of a point higher or
// lower on the raster than on the paper.
QRectF printablePixels(const Sheet& sheet) {
    constexpr double pointsPerInch = 72;
    const double perMm = dpi / mmPerInch;
    const double lengthPoints = sheet.lengthMm / mmPerInch * pointsPerInch;
    const double raised = (lengthPoints - std::round(lengthPoints)) / pointsPerInch * dpi;
    return {QPointF(sheet.leftMm * perMm, sheet.topMm * perMm - raised),
            QPointF((sheet.widthMm - sheet.rightMm) * perMm,
                    (sheet.lengthMm - sheet.bottomMm) * perMm - raised)};
}

QString logLine(const QByteArray& log, int index) {
    return QString::fromUtf8(log).split("\r\n").value(index);
}

// The printer keeps each document as PWG raster, beside its print command's empty output.
const QStringList documents{"*.pwg"};

int documentsReceived(Driverless printer) {
    return int(
        QDir(print_service::DriverlessReceived(printer)).entryList(documents, QDir::Files).size());
}

// The first page of the document after the first `before` that the printer keeps, once
// the whole page has arrived; null when none does.
QImage receivedPage(Driverless printer, int before) {
    QImage page;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const QFileInfoList kept = QDir(print_service::DriverlessReceived(printer))
                                           .entryInfoList(documents, QDir::Files, QDir::Time);
            if (kept.size() <= before)
                return false;
            QFile file(kept.first().filePath());
            if (file.open(QIODevice::ReadOnly))
                page = ReadRaster(file.readAll());
            return !page.isNull();
        },
        waitMs);
    return arrived ? page : QImage();
}

// Empty when the printer got one more page, holding the sheet of 3-inch cookies true to
// size from the printable corner; otherwise what it got.
QString sheetReceived(Driverless printer, int before, bool landscape, const QString& corner) {
    const QImage page = receivedPage(printer, before);
    if (page.isNull())
        return "the printer got no PWG raster of 8-bit pixels";
    if (documentsReceived(printer) != before + 1)
        return QString("the printer got %1 documents").arg(documentsReceived(printer) - before);
    const Sheet sheet = sheetOf(printer);
    const QSize area = printableDots(sheet);
    const QSize cookies = landscape ? QSize(area.height() / cookieDots, area.width() / cookieDots)
                                    : QSize(area.width() / cookieDots, area.height() / cookieDots);
    return SheetPlacement(page, CookieSheetOnPage(printablePixels(sheet), corner, landscape,
                                                  {dpi, dpi}, {dpi, dpi}, cookies));
}

} // namespace

// A driverless printer that DNS-SD announces and that has no queue (most home printers
// as users meet them), printed to from the sheet command and from the window. The
// program has the scheduler make a queue for it, as lp does, reads its metrics from the
// printer's own attributes, and the PWG raster that the printer gets holds the sheet at
// its true size on its printable area.
class TestDriverlessCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printedFromTheCommand_data();
    void printedFromTheCommand();
    void printedFromTheWindow_data();
    void printedFromTheWindow();

private:
    std::unique_ptr<TestHome> home_;
};

void TestDriverlessCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    const QString reason = print_service::DriverlessUnavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable("no driverless printer: " + reason));
    print_service::UseDriverlessBus();
    print_service::Use(print_service::WithPdfPrinter);
    CreateTagKinds();
}

void TestDriverlessCups::init() {
    // The queues that an earlier print made go, so that each test finds none; lpadmin's
    // word that there was none is no news.
    for (const Driverless printer : {Driverless::WithMargins, Driverless::Borderless}) {
        QProcess remove;
        remove.setStandardErrorFile(QProcess::nullDevice());
        remove.start("lpadmin", {"-x", print_service::DriverlessPrinter(printer)});
        remove.waitForFinished();
    }
    home_ = std::make_unique<TestHome>();
}

void TestDriverlessCups::cleanup() {
    home_.reset();
}

void TestDriverlessCups::printedFromTheCommand_data() {
    QTest::addColumn<Driverless>("printer");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("corner");
    QTest::newRow("portrait") << Driverless::WithMargins << false << "top left";
    // The scheduler's own description of a driverless printer says nothing of the way
    // to turn a landscape page: its filters turn it with the top on the right.
    QTest::newRow("landscape") << Driverless::WithMargins << true << "top right";
    // Its description names the default A4 and lists only A4.Borderless: the sheet
    // fills the whole page.
    QTest::newRow("borderless default") << Driverless::Borderless << false << "top left";
}

void TestDriverlessCups::printedFromTheCommand() {
    QFETCH(Driverless, printer);
    QFETCH(bool, landscape);
    QFETCH(QString, corner);
    const QString name = print_service::DriverlessPrinter(printer);
    QProcess sheet;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_->path());
    env.insert("CUPS_SERVER", print_service::Socket(print_service::WithPdfPrinter));
    sheet.setProcessEnvironment(env);
    // A borderless default with a queue made for it; the others through the temporary
    // queue that the scheduler makes.
    if (printer == Driverless::Borderless)
        QVERIFY(print_service::AddDriverlessQueue(printer));
    QStringList arguments{"--printer", name};
    if (landscape)
        arguments << "--landscape";
    const int before = documentsReceived(printer);
    sheet.start(QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", arguments);
    QVERIFY(sheet.waitForFinished(waitMs));
    QVERIFY2(sheet.exitCode() == 0, sheet.readAllStandardError().constData());

    const QSize area = printableDots(sheetOf(printer));
    const QByteArray log = home_->readLog();
    QCOMPARE(logLine(log, 0), name);
    QCOMPARE(logLine(log, 2), QString("Printable area is X =%1 Y =%2")
                                  .arg(landscape ? area.height() : area.width())
                                  .arg(landscape ? area.width() : area.height()));
    QCOMPARE(logLine(log, 3), "dpi =" + QString::number(dpi));
    const QString placement = sheetReceived(printer, before, landscape, corner);
    QVERIFY2(placement.isEmpty(), qPrintable(placement));
}

void TestDriverlessCups::printedFromTheWindow_data() {
    QTest::addColumn<Driverless>("printer");
    QTest::addColumn<QString>("across");
    QTest::addColumn<QString>("down");
    // A5 less its margins at 600 dpi holds 1 x 2 cookies of 3 inches, the whole of A4
    // 2 x 3.
    QTest::newRow("margins") << Driverless::WithMargins << "1"
                             << "2";
    QTest::newRow("borderless default") << Driverless::Borderless << "2"
                                        << "3";
}

void TestDriverlessCups::printedFromTheWindow() {
    QFETCH(Driverless, printer);
    QFETCH(QString, across);
    QFETCH(QString, down);
    if (printer == Driverless::Borderless)
        QVERIFY(print_service::AddDriverlessQueue(printer));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY2(print_service::SelectPrinter(print_service::DriverlessPrinter(printer).toStdString()),
             "the printer is not listed");
    WindowSeams seams;
    QStringList errors;
    seams.UseErrorBox(
        [&errors](const std::string& text, const std::string&) { errors << text.c_str(); });
    TForm1 form;
    form.show();
    QCOMPARE(form.TagsAcrossEdit->text(), "Cookies Across = " + across);
    QCOMPARE(form.TagsDownEdit->text(), "Cookies Down = " + down);
    const int before = documentsReceived(printer);
    form.PrintButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(home_->readLog().endsWith("Printing done.\r\n") || !errors.isEmpty(),
                             waitMs);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    const QString placement = sheetReceived(printer, before, false, "top left");
    QVERIFY2(placement.isEmpty(), qPrintable(placement));
}

QTEST_MAIN(TestDriverlessCups)
#include "tst_driverless_cups.moc"
