#include "homefolder.h"
#include "printerdescriptions.h"
#include "printservice.h"
#include "sheetrun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cups/cups.h>

namespace {

constexpr char vendorQueue[] = "Vendor";
constexpr int runMs = 120000;

// The command with home as HOME.
SheetRun sheet(const QString& home, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    return RunSheet(arguments, env, runMs);
}

QString logLine(const TestHome& home, int index) {
    return QString::fromUtf8(home.readLog()).split("\r\n").value(index);
}

// The job's value of a job attribute as the scheduler keeps it; empty where it has none.
QString jobAttribute(const QString& requestId, const char* name) {
    const int id = requestId.section('-', -1).toInt();
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 qPrintable(QString("ipp://localhost/jobs/%1").arg(id)));
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 name);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* found = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr;
    char text[256] = "";
    if (found)
        ippAttributeString(found, text, sizeof text);
    ippDelete(response);
    return QString::fromUtf8(text);
}

QString requestIdOf(const SheetRun& run) {
    return QRegularExpression(R"(request id is (\S+))").match(run.out).captured(1);
}

} // namespace

// The papers that --paper takes, on a vendor's description and on a driverless printer:
// every name that the print system has for a paper reaches the printer's own entry, and a
// size by its measures only within what the printer takes.
class TestPapersCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void paperByAnyOfItsNames_data();
    void paperByAnyOfItsNames();
    void customSizeWithinThePrintersRange_data();
    void customSizeWithinThePrintersRange();
    void noPapersToList();
    void usersOptions_data();
    void usersOptions();

private:
    // A queue of the HP LaserJet 4250 description that keeps its jobs: custom sizes of
    // 0.25 to 8.5 inches across (its own from 1 inch, so that a size smaller than its
    // margins is within the range) and 4 to 14 down, margins of 18 and 14 points.
    bool addVendorQueue();
    QTemporaryDir folder_;
    bool vendor_ = false;
};

void TestPapersCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    print_service::Use(print_service::WithPdfPrinter);
    if (print_service::DriverlessUnavailableReason().isEmpty()) {
        print_service::UseDriverlessBus();
        QVERIFY(print_service::AddDriverlessQueue(print_service::Driverless::Borderless));
    }
    vendor_ = addVendorQueue();
}

void TestPapersCups::cleanupTestCase() {
    if (vendor_)
        print_service::Lpadmin({"-x", vendorQueue});
}

bool TestPapersCups::addVendorQueue() {
    QByteArray ppd = PpdText("hplip-data:0/ppd/hplip/HP/hp-laserjet_4250-pcl3.ppd");
    if (ppd.isEmpty())
        return false;
    ppd.replace("*ParamCustomPageSize Width: 1 points 72 612",
                "*ParamCustomPageSize Width: 1 points 18 612");
    QFile file(folder_.filePath("vendor.ppd"));
    if (!file.open(QIODevice::WriteOnly) || file.write(ppd) != ppd.size())
        return false;
    file.close();
    return print_service::AddPdfPrinter(vendorQueue, file.fileName()) &&
           QProcess::execute("cupsdisable", {vendorQueue}) == 0;
}

void TestPapersCups::paperByAnyOfItsNames_data() {
    QTest::addColumn<bool>("driverless");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("entry"); // the printer's own
    QTest::addColumn<QString>("area");  // in the log, at 600 dpi
    // A4 of 595.44 x 841.68 pt, Letter 612 x 792, less 18 and 14 pt margins.
    const QString a4 = "Printable area is X =4662 Y =6780";
    const QString letter = "Printable area is X =4800 Y =6366";
    QTest::newRow("vendor, its own name") << false << "A4"
                                          << "A4" << a4;
    QTest::newRow("vendor, short") << false << "a4"
                                   << "A4" << a4;
    QTest::newRow("vendor, PWG") << false << "iso_a4_210x297mm"
                                 << "A4" << a4;
    QTest::newRow("vendor, legacy IPP") << false << "iso-a4"
                                        << "A4" << a4;
    QTest::newRow("vendor, Letter by PWG") << false << "na_letter_8.5x11in"
                                           << "Letter" << letter;
    QTest::newRow("vendor, Letter by IPP") << false << "na-letter"
                                           << "Letter" << letter;
    // The driverless printer's A4 has no margins and only its borderless entry.
    const QString borderless = "Printable area is X =4960 Y =7015";
    const QString a5 = "Printable area is X =3307 Y =4566";
    QTest::newRow("driverless, its own name") << true << "A4.Borderless"
                                              << "A4.Borderless" << borderless;
    QTest::newRow("driverless, the name without its variant") << true << "A4"
                                                              << "A4.Borderless" << borderless;
    QTest::newRow("driverless, short") << true << "a4"
                                       << "A4.Borderless" << borderless;
    QTest::newRow("driverless, PWG") << true << "iso_a4_210x297mm"
                                     << "A4.Borderless" << borderless;
    QTest::newRow("driverless, A5 by PWG") << true << "iso_a5_148x210mm"
                                           << "A5" << a5;
    QTest::newRow("driverless, Letter by IPP") << true << "na-letter"
                                               << "Letter"
                                               << "Printable area is X =4911 Y =6205";
}

void TestPapersCups::paperByAnyOfItsNames() {
    QFETCH(bool, driverless);
    QFETCH(QString, name);
    QFETCH(QString, entry);
    QFETCH(QString, area);
    QString printer = vendorQueue;
    if (driverless) {
        const QString reason = print_service::DriverlessUnavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable("no driverless printer: " + reason));
        printer = print_service::DriverlessPrinter(print_service::Driverless::Borderless);
    } else if (!vendor_) {
        QSKIP("the HP LaserJet 4250 description is not installed");
    }
    TestHome home;
    const SheetRun run = sheet(home.path(), {"--printer", printer, "--paper", name});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(logLine(home, 2), area);
    QCOMPARE(jobAttribute(requestIdOf(run), "PageSize"), entry);
}

void TestPapersCups::customSizeWithinThePrintersRange_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("status");
    // The log's printable area, or the refusal.
    QTest::addColumn<QString>("said");
    // 4 x 6 in less 18 + 18 pt across and 14 + 14 down at 600 dpi.
    QTest::newRow("within") << "Custom.4x6in" << 0 << "Printable area is X =2100 Y =3366";
    QTest::newRow("its largest") << "Custom.8.5x14in" << 0 << "Printable area is X =4800 Y =8166";
    const QString range = "this printer takes custom sizes from %1 x %2 to %3 x %4 %5\n";
    QTest::newRow("too large") << "Custom.10x15in" << 2
                               << "--paper Custom.10x15in: " +
                                      range.arg("0.25", "4", "8.5", "14", "in");
    QTest::newRow("too short") << "Custom.2x2in" << 2
                               << "--paper Custom.2x2in: " +
                                      range.arg("0.25", "4", "8.5", "14", "in");
    QTest::newRow("in millimetres")
        << "Custom.100x400mm" << 2
        << "--paper Custom.100x400mm: " + range.arg("6.35", "101.6", "215.9", "355.6", "mm");
    QTest::newRow("under the margins")
        << "Custom.0.5x5in" << 2
        << "--paper Custom.0.5x5in: leaves nothing to print on within this printer's margins, "
           "which take 0.5 x 0.39 in of every sheet\n";
}

void TestPapersCups::customSizeWithinThePrintersRange() {
    QFETCH(QString, size);
    QFETCH(int, status);
    QFETCH(QString, said);
    if (!vendor_)
        QSKIP("the HP LaserJet 4250 description is not installed");
    TestHome home;
    const QByteArray before = "no job";
    home.writeLog(before);
    const SheetRun run = sheet(home.path(), {"--printer", vendorQueue, "--paper", size});
    QCOMPARE(run.status, status);
    if (status != 0) {
        QVERIFY2(run.err.startsWith("lanternfold-sheet: " + said), qPrintable(run.err));
        QCOMPARE(home.readLog(), before);
        return;
    }
    QCOMPARE(logLine(home, 2), said);
    QCOMPARE(jobAttribute(requestIdOf(run), "PageSize"), size);
}

// A raw queue has no description and no media of its own: --list-papers says so.
void TestPapersCups::noPapersToList() {
    QVERIFY(print_service::Lpadmin({"-p", "Raw", "-v", "file:/dev/null", "-E"}));
    TestHome home;
    const SheetRun run = sheet(home.path(), {"--list-papers", "--printer", "Raw"});
    print_service::Lpadmin({"-x", "Raw"});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, "lanternfold-sheet: The printer Raw names no papers to choose from.\n");
}

// What the user's ~/.cups/lpoptions sets for the queue, as lp reads it: its paper, and
// landscape (also bare, as lp's -o landscape) before orientation-requested, as the
// filters take them.
void TestPapersCups::usersOptions_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("area");
    // The description's default Letter, less its margins, at 600 dpi; A5 the same.
    const QString portrait = "Printable area is X =4800 Y =6366";
    const QString landscape = "Printable area is X =6366 Y =4800";
    QTest::newRow("none") << "" << portrait;
    QTest::newRow("landscape=true") << "landscape=true" << landscape;
    QTest::newRow("landscape, bare") << "landscape" << landscape;
    QTest::newRow("landscape=false") << "landscape=false" << portrait;
    QTest::newRow("orientation-requested=4") << "orientation-requested=4" << landscape;
    QTest::newRow("landscape=no before orientation-requested=4")
        << "landscape=no orientation-requested=4" << portrait;
    QTest::newRow("media=A5 landscape=yes") << "media=A5 landscape=yes"
                                            << "Printable area is X =4728 Y =3198";
}

void TestPapersCups::usersOptions() {
    QFETCH(QString, options);
    QFETCH(QString, area);
    if (!vendor_)
        QSKIP("the HP LaserJet 4250 description is not installed");
    TestHome home;
    QVERIFY(QDir(home.path()).mkdir(".cups"));
    QFile lpoptions(home.path() + "/.cups/lpoptions");
    QVERIFY(lpoptions.open(QIODevice::WriteOnly));
    lpoptions.write(QString("Dest %1 %2\n").arg(vendorQueue, options).toUtf8());
    lpoptions.close();
    const SheetRun run = sheet(home.path(), {"--printer", vendorQueue});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(logLine(home, 2), area);
    // The page is drawn turned already: the job asks for it upright.
    QCOMPARE(jobAttribute(requestIdOf(run), "orientation-requested"), "portrait");
    QCOMPARE(jobAttribute(requestIdOf(run), "landscape"), "false");
}

QTEST_GUILESS_MAIN(TestPapersCups)
#include "tst_papers_cups.moc"
