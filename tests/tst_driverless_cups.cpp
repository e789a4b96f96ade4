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

// What the printer's attributes say (driverless-printer.attrs): A5 paper by default,
// margins in hundredths of a millimetre, one resolution.
constexpr double a5WidthMm = 148;
constexpr double a5LengthMm = 210;
constexpr double leftMm = 3;
constexpr double rightMm = 5;
constexpr double topMm = 4;
constexpr double bottomMm = 12.7;
constexpr int dpi = 600;
constexpr double mmPerInch = 25.4;
constexpr int waitMs = 120000;

int wholeDots(double mm) {
    return int(std::floor(mm / mmPerInch * dpi + 1e-6));
}

// The printable area on the printer's portrait sheet, in its pixels. The filters draw
// the page from the lower edge of a sheet of whole points (A5's 595.28 pt as 595), so
// the page lies 0.28 pt higher on the raster than on the paper.
QRectF printablePixels() {
    constexpr double pointsPerInch = 72;
    const double perMm = dpi / mmPerInch;
    const double lengthPoints = a5LengthMm / mmPerInch * pointsPerInch;
    const double raised = (lengthPoints - std::floor(lengthPoints)) / pointsPerInch * dpi;
    return {QPointF(leftMm * perMm, topMm * perMm - raised),
            QPointF((a5WidthMm - rightMm) * perMm, (a5LengthMm - bottomMm) * perMm - raised)};
}

QString logLine(const QByteArray& log, int index) {
    return QString::fromUtf8(log).split("\r\n").value(index);
}

int documentsReceived() {
    return int(QDir(print_service::DriverlessReceived()).entryList(QDir::Files).size());
}

// The first page of the document after the first `before` that the printer keeps, once
// the whole page has arrived; null when none does.
QImage receivedPage(int before) {
    QImage page;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const QFileInfoList kept =
                QDir(print_service::DriverlessReceived()).entryInfoList(QDir::Files, QDir::Time);
            QFile file(kept.size() > before ? kept.first().filePath() : QString());
            if (file.open(QIODevice::ReadOnly))
                page = ReadRaster(file.readAll());
            return !page.isNull();
        },
        waitMs);
    return arrived ? page : QImage();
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
    void printedFromTheWindow();

private:
    QString printer_;
    std::unique_ptr<TestHome> home_;
};

void TestDriverlessCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    const QString reason = print_service::DriverlessUnavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable("no driverless printer: " + reason));
    print_service::UseDriverlessBus();
    print_service::Use(print_service::WithPdfPrinter);
    printer_ = print_service::DriverlessPrinter();
    CreateTagKinds();
}

void TestDriverlessCups::init() {
    // The queue that an earlier print made goes, so that each test finds none.
    QProcess::execute("lpadmin", {"-x", printer_});
    home_ = std::make_unique<TestHome>();
}

void TestDriverlessCups::cleanup() {
    home_.reset();
}

void TestDriverlessCups::printedFromTheCommand_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("corner");
    QTest::newRow("portrait") << false << "top left";
    // The scheduler's own description of a driverless printer says nothing of the way
    // to turn a landscape page: its filters turn it with the top on the right.
    QTest::newRow("landscape") << true << "top right";
}

void TestDriverlessCups::printedFromTheCommand() {
    QFETCH(bool, landscape);
    QFETCH(QString, corner);
    QProcess sheet;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_->path());
    env.insert("CUPS_SERVER", print_service::Socket(print_service::WithPdfPrinter));
    sheet.setProcessEnvironment(env);
    QStringList arguments{"--printer", printer_};
    if (landscape)
        arguments << "--landscape";
    const int before = documentsReceived();
    sheet.start(QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", arguments);
    QVERIFY(sheet.waitForFinished(waitMs));
    QVERIFY2(sheet.exitCode() == 0, sheet.readAllStandardError().constData());

    const int across = wholeDots(a5WidthMm - leftMm - rightMm);
    const int down = wholeDots(a5LengthMm - topMm - bottomMm);
    const QByteArray log = home_->readLog();
    QCOMPARE(logLine(log, 0), printer_);
    QCOMPARE(logLine(log, 2), QString("Printable area is X =%1 Y =%2")
                                  .arg(landscape ? down : across)
                                  .arg(landscape ? across : down));
    QCOMPARE(logLine(log, 3), "dpi =" + QString::number(dpi));

    const QImage page = receivedPage(before);
    QVERIFY2(!page.isNull(), "the printer got no PWG raster of 8-bit pixels");
    QCOMPARE(documentsReceived(), before + 1);
    const QSize cookies = landscape ? QSize(down / (3 * dpi), across / (3 * dpi))
                                    : QSize(across / (3 * dpi), down / (3 * dpi));
    const QString placement =
        SheetPlacement(page, CookieSheetOnPage(printablePixels(), corner, landscape, {dpi, dpi},
                                               {dpi, dpi}, cookies));
    QVERIFY2(placement.isEmpty(), qPrintable(placement));
}

void TestDriverlessCups::printedFromTheWindow() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY2(print_service::SelectPrinter(printer_.toStdString()), "the printer is not listed");
    WindowSeams seams;
    QStringList errors;
    seams.UseErrorBox(
        [&errors](const std::string& text, const std::string&) { errors << text.c_str(); });
    TForm1 form;
    form.show();
    // A5 less its margins at 600 dpi holds 1 x 2 cookies of 3 inches.
    QCOMPARE(form.TagsAcrossEdit->text(), QString("Cookies Across = 1"));
    QCOMPARE(form.TagsDownEdit->text(), QString("Cookies Down = 2"));
    const int before = documentsReceived();
    form.PrintButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(home_->readLog().endsWith("Printing done.\r\n") || !errors.isEmpty(),
                             waitMs);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    const QImage page = receivedPage(before);
    QVERIFY2(!page.isNull(), "the printer got no PWG raster of 8-bit pixels");
    QCOMPARE(documentsReceived(), before + 1);
    const QString placement =
        SheetPlacement(page, CookieSheetOnPage(printablePixels(), "top left", false, {dpi, dpi},
                                               {dpi, dpi}, {1, 2}));
    QVERIFY2(placement.isEmpty(), qPrintable(placement));
}

QTEST_MAIN(TestDriverlessCups)
#include "tst_driverless_cups.moc"
