/*
 * Each case gives ReadPrinterMetrics a fake printing service and compares the stored metrics with
 * what it should leave behind, after good reads and failed ones. InstallFakeService takes the
 * printers and the name of the default, and a case may then alter the returned service to make a
 * later read fail or differ. Changes to the current printer or its settings go through Printer()
 * and show in the metrics only after another read.
 */
#include "failure.h"
#include "fakeprintbackend.h"
#include "metrics.h"
#include "platform/core/errors.h"
#include "platform/core/printer.h"
#include "prt.h"

#include <QtTest>

namespace {

// Turns a failed read into its message, so that it can be compared; a read that succeeds gives an
// empty string.
QString failureOfRefresh() {
    return FailureOf(ReadPrinterMetrics);
}

// Five distinct non-zero values, in the order name, width, height, dpi across, dpi down, so that
// any field a failed read touches shows up.
const Metrics earlier{"Earlier", 111, 222, 333, 444};

} // namespace

// Printer metrics against a printing service that answers what each case needs.
class TestPrt : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row as well as every plain case, because the metrics
    // outlive a case.
    void init() { SetMetrics({"", 0, 0, 0, 0}); }
    void startsEmpty();
    void readsTheDefaultPrinter_data();
    void readsTheDefaultPrinter();
    void failures_data();
    void failures();
    void invalidHandleReplacesOnlyTheName();
    void zeroResolutionStoresAllFive();
    void twoRefreshesAgree();
    void followsAnotherPrinterAndLandscape();
    void handleIsReusedUntilSomethingChanges();
    void oneReadingAsksTheServiceOnce();
    void refreshedListKeepsTheCurrentPrinter();
};

void TestPrt::startsEmpty() {
    // The program's values before anything has read them.
    QCOMPARE(CurrentMetrics(), (Metrics{"", 0, 0, 0, 0}));
}

void TestPrt::readsTheDefaultPrinter_data() {
    QTest::addColumn<int>("dpiX");
    QTest::addColumn<int>("dpiY");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("600 dpi") << 600 << 600 << 4800 << 6400;
    // Unequal resolutions reveal swapped axes. The width is the same 8 inches as in the row above:
    // 2400 / 300 = 4800 / 600.
    QTest::newRow("300 across, 600 down") << 300 << 600 << 2400 << 6400;
}

void TestPrt::readsTheDefaultPrinter() {
    QFETCH(int, dpiX);
    QFETCH(int, dpiY);
    QFETCH(int, width);
    QFETCH(int, height);
    // The default comes second, so taking the first printer in the list would fail: the index must
    // be 1.
    InstallFakeService({{"Other"}, {"Office Laser", dpiX, dpiY, width, height}}, "Office Laser");

    ReadPrinterMetrics();
    QCOMPARE(CurrentMetrics(), (Metrics{"Office Laser", width, height, dpiX, dpiY}));
    QCOMPARE(Printer().PrinterIndex(), 1);
}

void TestPrt::failures_data() {
    QTest::addColumn<bool>("withPrinters");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<bool>("enumerationFails");
    QTest::addColumn<QString>("message");
    const QString noDefault = "There is no default printer currently selected";
    QTest::newRow("no printer installed") << false << "" << false << noDefault;
    QTest::newRow("no default named") << true << "" << false << noDefault;
    QTest::newRow("default not in the list") << true << "Gone" << false << noDefault;
    QTest::newRow("enumeration fails")
        << true << "A" << true << "Win32 Error.  Code: 1282.\nService unavailable";
}

void TestPrt::failures() {
    QFETCH(bool, withPrinters);
    QFETCH(QString, defaultName);
    QFETCH(bool, enumerationFails);
    std::vector<FakePrinter> printers;
    if (withPrinters)
        printers = {{"A"}, {"B"}};
    auto service = InstallFakeService(printers, defaultName.toStdString());
    // Set after the install yet still in effect, since the printers are enumerated by the read
    // below.
    if (enumerationFails)
        service->enumerationError = {{1282, "Service unavailable"}};
    SetMetrics(earlier);

    QTEST(failureOfRefresh(), "message");
    // With no printer to read, even the name must stay as it was.
    QCOMPARE(CurrentMetrics(), earlier);
}

// The name is stored before the printer's handle is asked for and the four numbers after it, so a
// bad handle leaves B's name beside A's numbers.
void TestPrt::invalidHandleReplacesOnlyTheName() {
    auto service = InstallFakeService({{"A", 600, 600, 4800, 6400}, {"B"}}, "A");
    ReadPrinterMetrics();
    const Metrics good = CurrentMetrics();

    Printer().SetPrinterIndex(1);
    service->find("B")->handleFails = true;
    QCOMPARE(failureOfRefresh(), QString("Printer selected is not valid"));
    QCOMPARE(CurrentMetrics(), (Metrics{"B", good.width, good.height, good.dpiX, good.dpiY}));

    // A printer that is deleted after a good refresh fails the same way.
    Printer().SetPrinterIndex(0);
    ReadPrinterMetrics();
    // The program's own list still has A as current, so the read gets as far as the handle. The
    // name it stores is A again, which is why the whole equals the good reading.
    service->printers.erase(service->printers.begin());
    QCOMPARE(failureOfRefresh(), QString("Printer selected is not valid"));
    QCOMPARE(CurrentMetrics(), good);
}

// The division fails only after all five values are stored, so the zero itself is among them. Each
// direction is tried, since either resolution can be the divisor.
void TestPrt::zeroResolutionStoresAllFive() {
    InstallFakeService({{"Zero", 0, 600, 4800, 6400}}, "Zero");
    SetMetrics(earlier);
    QCOMPARE(failureOfRefresh(), QString("Division by zero"));
    QCOMPARE(CurrentMetrics(), (Metrics{"Zero", 4800, 6400, 0, 600}));

    InstallFakeService({{"ZeroDown", 600, 0, 4800, 6400}}, "ZeroDown");
    QCOMPARE(failureOfRefresh(), QString("Division by zero"));
    QCOMPARE(CurrentMetrics(), (Metrics{"ZeroDown", 4800, 6400, 600, 0}));
}

void TestPrt::twoRefreshesAgree() {
    InstallFakeService({{"A", 600, 600, 4800, 6400}}, "A");
    ReadPrinterMetrics();
    const Metrics first = CurrentMetrics();
    ReadPrinterMetrics();
    QCOMPARE(CurrentMetrics(), first);
}

void TestPrt::followsAnotherPrinterAndLandscape() {
    InstallFakeService({{"A", 600, 600, 4800, 6400}, {"B", 300, 300, 2400, 3200}}, "A");
    ReadPrinterMetrics();
    Printer().SetPrinterIndex(1);
    // Nothing is seen before the next refresh.
    QCOMPARE(PrtName, std::string("A"));
    ReadPrinterMetrics();
    QCOMPARE(CurrentMetrics(), (Metrics{"B", 2400, 3200, 300, 300}));

    // Starting from the current settings changes the orientation alone. Landscape then swaps the
    // area, 2400 x 3200 becoming 3200 x 2400.
    PrinterSettings landscape = Printer().Settings();
    landscape.orientation = poLandscape;
    Printer().SetSettings(landscape);
    ReadPrinterMetrics();
    QCOMPARE(CurrentMetrics(), (Metrics{"B", 3200, 2400, 300, 300}));
}

void TestPrt::handleIsReusedUntilSomethingChanges() {
    auto service = InstallFakeService({{"A", 600, 600, 4800, 6400}}, "A");
    ReadPrinterMetrics();
    ReadPrinterMetrics();
    QCOMPARE(service->contextsMade, 1);

    service->find("A")->dpiX = 1200;
    // Raising the generation marks the earlier handle as out of date; the next read makes a second
    // context and sees 1200.
    ++service->generation;
    ReadPrinterMetrics();
    QCOMPARE(service->contextsMade, 2);
    QCOMPARE(PrtDpiX, 1200);
}

// The sheet command reads the printer for its counts, then its job reads it again at once:
// one reading serves both, and the next read outside it sees the change.
void TestPrt::oneReadingAsksTheServiceOnce() {
    auto service = InstallFakeService({{"A", 600, 600, 4800, 6400}}, "A");
    {
        // Lives until the inner block closes. Until then the raised generation is ignored, so the
        // second read still gives 600 from one context.
        const TPrinter::OneReading reading(Printer());
        ReadPrinterMetrics();
        service->find("A")->dpiX = 1200;
        ++service->generation;
        ReadPrinterMetrics();
        QCOMPARE(service->contextsMade, 1);
        QCOMPARE(PrtDpiX, 600);
    }
    ReadPrinterMetrics();
    QCOMPARE(service->contextsMade, 2);
    QCOMPARE(PrtDpiX, 1200);
}

void TestPrt::refreshedListKeepsTheCurrentPrinter() {
    auto service = InstallFakeService({{"A"}, {"B"}, {"C"}}, "A");
    // Index 2 is C. With New in front the list is New, A, B, C, which puts C at 3; without C, the
    // default A is at 1.
    Printer().SetPrinterIndex(2);
    PrinterSettings landscape;
    landscape.orientation = poLandscape;
    Printer().SetSettings(landscape);

    // A printer added in front of it moves it down the list; it stays current as it was.
    service->printers.insert(service->printers.begin(), FakePrinter("New"));
    Printer().Refresh();
    QCOMPARE(Printer().PrinterIndex(), 3);
    QCOMPARE(Printer().Settings().orientation, std::optional(poLandscape));

    // Once it has gone, the service's default is current again, with its own settings.
    service->printers.pop_back();
    Printer().Refresh();
    QCOMPARE(Printer().PrinterIndex(), 1);
    QVERIFY(!Printer().Settings().orientation); // the new printer's own
}

// Runs the cases without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestPrt)
#include "tst_prt.moc"
