#include "failure.h"
#include "platform/cupsbackend.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "printservice.h"
#include "prt.h"

#include <QtTest>

namespace {

QString failureOfRefresh() {
    return FailureOf(ReadPrinterMetrics);
}

// A program start against one of the private schedulers.
void startProgramOn(print_service::Scheduler scheduler) {
    print_service::Use(scheduler);
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
}

QString metrics() {
    return QString("%1 %2x%3 %4x%5dpi")
        .arg(QString::fromStdString(PrtName))
        .arg(PrtPageWidth)
        .arg(PrtPageHeight)
        .arg(PrtDpiX)
        .arg(PrtDpiY);
}

void setMetrics(const std::string& name, int w, int h, int dx, int dy) {
    PrtName = name;
    PrtPageWidth = w;
    PrtPageHeight = h;
    PrtDpiX = dx;
    PrtDpiY = dy;
}

} // namespace

// Printer metrics through the real CUPS scheduler and Debian's PDF printer, whose
// PPD declares 300 dpi and A4 (595 x 842 points) imageable to the edges.
class TestPrtCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { REQUIRE_PRINT_SERVICE(); }
    void init() { setMetrics("", 0, 0, 0, 0); }
    void cleanup() { SetPrinter(nullptr); }
    void readsThePdfPrinter();
    void followsTheQueueDefaults_data();
    void followsTheQueueDefaults();
    void landscapeTurnsTheArea();
    void emptySchedulerHasNoDefault();
    void stoppedSchedulerFailsTheEnumeration();
    void deletedPrinterIsNotValid();
};

void TestPrtCups::readsThePdfPrinter() {
    startProgramOn(print_service::WithPdfPrinter);
    ReadPrinterMetrics();
    // 595 x 842 points at 300 dpi: 2479.2 x 3508.3 dots.
    QCOMPARE(metrics(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
    ReadPrinterMetrics();
    QCOMPARE(metrics(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
}

void TestPrtCups::followsTheQueueDefaults_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("expected");
    // Letter is 612 x 792 points; only whole dots of the imageable area count (842 pt at
    // 600 dpi are 7016.7 dots).
    QTest::newRow("Letter paper") << "PageSize=Letter"
                                  << "PageSize=A4"
                                  << "LanternfoldPDF 2550x3300 300x300dpi";
    QTest::newRow("600 dpi") << "Resolution=600dpi"
                             << "Resolution=300dpi"
                             << "LanternfoldPDF 4958x7016 600x600dpi";
}

void TestPrtCups::followsTheQueueDefaults() {
    QFETCH(QString, option);
    QFETCH(QString, restore);
    startProgramOn(print_service::WithPdfPrinter);
    ReadPrinterMetrics();

    QVERIFY(print_service::Lpadmin({"-p", print_service::printerName, "-o", option}));
    const QString changed = (ReadPrinterMetrics(), metrics());
    QVERIFY(print_service::Lpadmin({"-p", print_service::printerName, "-o", restore}));
    QTEST(changed, "expected");
    ReadPrinterMetrics();
    QCOMPARE(metrics(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
}

void TestPrtCups::landscapeTurnsTheArea() {
    startProgramOn(print_service::WithPdfPrinter);
    ReadPrinterMetrics();
    PrinterSettings landscape = Printer().Settings();
    landscape.orientation = poLandscape;
    Printer().SetSettings(landscape);
    ReadPrinterMetrics();
    QCOMPARE(metrics(), QString("LanternfoldPDF 3508x2479 300x300dpi"));
}

void TestPrtCups::emptySchedulerHasNoDefault() {
    startProgramOn(print_service::Empty);
    setMetrics("Earlier", 1, 2, 3, 4);
    QCOMPARE(failureOfRefresh(), QString("There is no default printer currently selected"));
    QCOMPARE(metrics(), QString("Earlier 1x2 3x4dpi"));
}

void TestPrtCups::stoppedSchedulerFailsTheEnumeration() {
    startProgramOn(print_service::Stopped);
    setMetrics("Earlier", 1, 2, 3, 4);
    const QString failure = failureOfRefresh();
    // IPP's service-unavailable status, then the service's own description.
    QVERIFY2(failure.startsWith("Win32 Error.  Code: 1282.\n"), qPrintable(failure));
    QVERIFY2(failure.size() > QString("Win32 Error.  Code: 1282.\n").size(), qPrintable(failure));
    QCOMPARE(metrics(), QString("Earlier 1x2 3x4dpi"));
}

void TestPrtCups::deletedPrinterIsNotValid() {
    QVERIFY(print_service::AddPdfPrinter("Doomed"));
    startProgramOn(print_service::WithPdfPrinter);
    const std::vector<std::string>& printers = Printer().Printers();
    const auto doomed = std::find(printers.begin(), printers.end(), "Doomed");
    QVERIFY(doomed != printers.end());
    Printer().SetPrinterIndex(int(doomed - printers.begin()));
    ReadPrinterMetrics();
    QCOMPARE(metrics(), QString("Doomed 2479x3508 300x300dpi"));

    setMetrics("Earlier", 2479, 3508, 300, 300);
    QVERIFY(print_service::Lpadmin({"-x", "Doomed"}));
    QCOMPARE(failureOfRefresh(), QString("Printer selected is not valid"));
    QCOMPARE(metrics(), QString("Doomed 2479x3508 300x300dpi"));
}

QTEST_APPLESS_MAIN(TestPrtCups)
#include "tst_prt_cups.moc"
