#include "failure.h"
#include "metrics.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/errors.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/printbackend.h"
#include "platform/core/printer.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"
#include "shortlimits.h"

#include <QtTest>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>

namespace {

QString failureOfRefresh() {
    return FailureOf(ReadPrinterMetrics);
}

// The program's first read, on a fresh printer over scheduler, with or without asking
// ahead: what it read or why it failed, and the requests that it took.
struct FirstRead {
    QString metrics;
    QString failure;
    int requests;
};
FirstRead firstRead(print_service::Scheduler scheduler, bool ahead,
                    const std::function<void()>& meanwhile = {}) {
    print_service::InstallCupsPrinter(scheduler);
    SetMetrics({"Earlier", 1, 2, 3, 4});
    const int before = print_service::AccessLogRequests();
    if (ahead)
        Printer().ReadAhead();
    if (meanwhile)
        meanwhile();
    const QString failure = failureOfRefresh();
    return {MetricsText(), failure, print_service::AccessLogRequests() - before};
}

// A folder of its own for libcups's temporary files (TMPDIR) while it lives.
class TemporaryFolder {
public:
    TemporaryFolder() : before_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", folder_.path().toLocal8Bit());
    }
    ~TemporaryFolder() {
        if (before_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before_);
    }
    QStringList Files() const { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir folder_;
    QByteArray before_;
};

} // namespace

// Printer metrics through the real CUPS scheduler and Debian's PDF printer, whose
// PPD declares 300 dpi and A4 (595 x 842 points) imageable to the edges.
class TestPrtCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { REQUIRE_PRINT_SERVICE(); }
    void init() {
        seams_ = std::make_unique<PrintSeams>();
        SetMetrics({"", 0, 0, 0, 0});
    }
    void cleanup() { seams_.reset(); }
    void readsThePdfPrinter();
    void followsTheQueueDefaults_data();
    void followsTheQueueDefaults();
    void landscapeTurnsTheArea();
    void emptySchedulerHasNoDefault();
    void stoppedSchedulerFailsTheEnumeration();
    void fileNeedsNoRequest_data();
    void fileNeedsNoRequest();
    void deletedPrinterIsNotValid();
    void everyPaperOfTheQueue_data();
    void everyPaperOfTheQueue();
    void queueWithoutPpd();
    void ppdWithoutResolution();
    void oneRefreshReadsOneSetting();
    void frozenServiceFailsTheRefresh_data();
    void frozenServiceFailsTheRefresh();
    void readAheadIsTheFirstRead_data();
    void readAheadIsTheFirstRead();
    void readAheadForOtherSettingsIsDropped();
    void oneDownloadOfThePpdPerReading_data();
    void oneDownloadOfThePpdPerReading();

private:
    std::unique_ptr<PrintSeams> seams_;
};

void TestPrtCups::readsThePdfPrinter() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    ReadPrinterMetrics();
    // 595 x 842 points at 300 dpi: 2479.2 x 3508.3 dots.
    QCOMPARE(MetricsText(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
    ReadPrinterMetrics();
    QCOMPARE(MetricsText(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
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
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    ReadPrinterMetrics();

    QVERIFY(print_service::Lpadmin({"-p", print_service::printerName, "-o", option}));
    const QString changed = (ReadPrinterMetrics(), MetricsText());
    QVERIFY(print_service::Lpadmin({"-p", print_service::printerName, "-o", restore}));
    QTEST(changed, "expected");
    ReadPrinterMetrics();
    QCOMPARE(MetricsText(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
}

void TestPrtCups::landscapeTurnsTheArea() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    ReadPrinterMetrics();
    PrinterSettings landscape = Printer().Settings();
    landscape.orientation = poLandscape;
    Printer().SetSettings(landscape);
    ReadPrinterMetrics();
    QCOMPARE(MetricsText(), QString("LanternfoldPDF 3508x2479 300x300dpi"));
}

void TestPrtCups::emptySchedulerHasNoDefault() {
    print_service::InstallCupsPrinter(print_service::Empty);
    SetMetrics({"Earlier", 1, 2, 3, 4});
    QCOMPARE(failureOfRefresh(), QString("There is no default printer currently selected"));
    QCOMPARE(MetricsText(), QString("Earlier 1x2 3x4dpi"));
}

void TestPrtCups::stoppedSchedulerFailsTheEnumeration() {
    print_service::InstallCupsPrinter(print_service::Stopped);
    SetMetrics({"Earlier", 1, 2, 3, 4});
    const QString failure = failureOfRefresh();
    // IPP's service-unavailable status, then where the service was looked for and why
    // it did not answer.
    QCOMPARE(failure, "Win32 Error.  Code: 1282.\nThe print service at " +
                          print_service::Socket(print_service::Stopped) +
                          " cannot be reached: No such file or directory");
    QCOMPARE(MetricsText(), QString("Earlier 1x2 3x4dpi"));
}

void TestPrtCups::fileNeedsNoRequest_data() {
    QTest::addColumn<int>("scheduler");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("beside the service's printers")
        << int(print_service::WithPdfPrinter) << QStringList{"LanternfoldPDF", "PDF: "};
    QTest::newRow("with the service stopped")
        << int(print_service::Stopped) << QStringList{"PDF: "};
}

// A file printer in place asks the service nothing until the list is read; the list then
// has the file's entry beside the service's printers, or alone where none answers.
void TestPrtCups::fileNeedsNoRequest() {
    QFETCH(int, scheduler);
    QFETCH(QStringList, listed);
    print_service::InstallCupsPrinter(print_service::Scheduler(scheduler));
    QTemporaryDir folder;
    const std::string path = folder.filePath("sheet.pdf").toStdString();
    listed.last() += QString::fromStdString(path);
    const int before = print_service::AccessLogRequests();
    Printer().UseFile(
        std::make_unique<FileBackend>("PDF", path, *PaperNamed("A4"), 300, OpenPdfFile));
    ReadPrinterMetrics();
    QCOMPARE(MetricsText(), "PDF: " + QString::fromStdString(path) + " 2480x3507 300x300dpi");
    QCOMPARE(print_service::AccessLogRequests(), before);
    QStringList names;
    for (const std::string& name : Printer().Printers())
        names << QString::fromStdString(name);
    QCOMPARE(names, listed);
    QCOMPARE(Printer().PrinterIndex(), listed.size() - 1);
}

void TestPrtCups::deletedPrinterIsNotValid() {
    QVERIFY(print_service::AddPdfPrinter("Doomed"));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter("Doomed"));
    ReadPrinterMetrics();
    QCOMPARE(MetricsText(), QString("Doomed 2479x3508 300x300dpi"));

    // Values of the program's own, so that kept ones are told from ones read again.
    SetMetrics({"Earlier", 11, 22, 33, 44});
    QVERIFY(print_service::Lpadmin({"-x", "Doomed"}));
    QCOMPARE(failureOfRefresh(), QString("Printer selected is not valid"));
    QCOMPARE(MetricsText(), QString("Doomed 11x22 33x44dpi"));
}

void TestPrtCups::everyPaperOfTheQueue_data() {
    // The imageable area of every paper in the PPD, read from the file itself.
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QFile ppd(print_service::pdfPrinterPpd);
    QVERIFY(ppd.open(QIODevice::ReadOnly));
    const QRegularExpression area(
        R"re(^\*ImageableArea (\w+)[^:]*: "([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)")re",
        QRegularExpression::MultilineOption);
    constexpr double dpi = 300;
    const auto dots = [&](double points) { return int(std::floor(points * dpi / 72 + 1e-6)); };
    for (auto it = area.globalMatch(QString::fromLatin1(ppd.readAll())); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QTest::newRow(qPrintable(m.captured(1)))
            << m.captured(1) << dots(m.captured(4).toDouble() - m.captured(2).toDouble())
            << dots(m.captured(5).toDouble() - m.captured(3).toDouble());
    }
}

void TestPrtCups::everyPaperOfTheQueue() {
    QFETCH(QString, paper);
    QFETCH(int, width);
    QFETCH(int, height);
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    PrinterSettings settings;
    settings.paperKey = paper.toStdString();
    Printer().SetSettings(settings);
    ReadPrinterMetrics();
    QCOMPARE(PrtPageWidth, width);
    QCOMPARE(PrtPageHeight, height);
}

void TestPrtCups::queueWithoutPpd() {
    // A raw queue has no PPD: its paper and resolution are the IPP defaults it reports.
    QVERIFY(print_service::Lpadmin({"-p", "Raw", "-v", "file:/dev/null", "-m", "raw", "-E"}));
    QVERIFY(print_service::Lpadmin({"-p", "Raw", "-o", "media-default=iso_a4_210x297mm", "-o",
                                    "printer-resolution-default=300dpi"}));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter("Raw"));
    const QString failure = failureOfRefresh();
    print_service::Lpadmin({"-x", "Raw"});
    QCOMPARE(failure, QString());
    // 210 x 297 mm at 300 dpi: 2480.3 x 3507.9 dots.
    QCOMPARE(MetricsText(), QString("Raw 2480x3507 300x300dpi"));
}

void TestPrtCups::ppdWithoutResolution() {
    QTemporaryDir folder;
    QFile original(print_service::pdfPrinterPpd);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(original.readAll());
    text.remove(QRegularExpression(R"(\*OpenUI \*Resolution.*\*CloseUI: \*Resolution\n)",
                                   QRegularExpression::DotMatchesEverythingOption));
    text.remove(QRegularExpression(R"(\*DefaultResolution:[^\n]*\n)"));
    QVERIFY(!text.contains("Resolution"));
    QFile ppd(folder.filePath("nores.ppd"));
    QVERIFY(ppd.open(QIODevice::WriteOnly) && ppd.write(text.toLatin1()) > 0);
    ppd.close();
    QVERIFY(print_service::AddPdfPrinter("NoResolution", ppd.fileName()));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter("NoResolution"));
    const QString failure = failureOfRefresh();
    print_service::Lpadmin({"-x", "NoResolution"});
    // The scheduler prints it at 300 dpi and says so.
    QCOMPARE(failure, QString());
    QCOMPARE(MetricsText(), QString("NoResolution 2479x3508 300x300dpi"));
}

void TestPrtCups::oneRefreshReadsOneSetting() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    // The queue's resolution goes back and forth while the program refreshes.
    std::atomic<bool> done{false};
    std::thread toggler([&] {
        for (int i = 0; !done; ++i)
            print_service::Lpadmin({"-p", print_service::printerName, "-o",
                                    i % 2 ? "Resolution=300dpi" : "Resolution=600dpi"});
    });
    const QSet<QString> whole{"LanternfoldPDF 2479x3508 300x300dpi",
                              "LanternfoldPDF 4958x7016 600x600dpi"};
    QSet<QString> seen;
    QStringList mixed;
    for (int i = 0; i < 200; ++i) {
        ReadPrinterMetrics();
        seen << MetricsText();
        if (!whole.contains(MetricsText()))
            mixed << MetricsText();
    }
    done = true;
    toggler.join();
    print_service::Lpadmin({"-p", print_service::printerName, "-o", "Resolution=300dpi"});
    QVERIFY2(mixed.isEmpty(), qPrintable(mixed.join("; ")));
    QCOMPARE(seen, whole); // both settings were seen
}

void TestPrtCups::frozenServiceFailsTheRefresh_data() {
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<QString>("nameAfter");
    QTest::newRow("at start-up: the printer list") << false << false << "Earlier";
    QTest::newRow("at start-up, asked ahead") << false << true << "Earlier";
    QTest::newRow("later: the printer's metrics") << true << false << "LanternfoldPDF";
}

void TestPrtCups::frozenServiceFailsTheRefresh() {
    QFETCH(bool, readBefore);
    QFETCH(bool, ahead);
    QFETCH(QString, nameAfter);
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    if (readBefore)
        ReadPrinterMetrics();
    SetMetrics({"Earlier", 1, 2, 3, 4});
    std::optional<ShortLimits> limits{std::in_place};
    QVERIFY(print_service::Freeze());
    QElapsedTimer waited;
    waited.start();
    if (ahead) {
        // Asking ahead holds nobody up, and the read that takes its answer waits the
        // limit once, not twice.
        Printer().ReadAhead();
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
    }
    const QString failure = failureOfRefresh();
    const qint64 ms = waited.elapsed();
    QVERIFY(print_service::Thaw());
    limits.reset();
    const int limitMs = ShortLimits::readSeconds * 1000;
    QCOMPARE(failure, NoAnswerMessage(ShortLimits::readSeconds));
    QVERIFY2(ms >= limitMs - 1000 && ms < limitMs + 5000, qPrintable(QString::number(ms)));
    QCOMPARE(MetricsText(), nameAfter + " 1x2 3x4dpi");
    // Once the service answers again, so does the next refresh.
    QCOMPARE(failureOfRefresh(), QString());
    QCOMPARE(MetricsText(), QString("LanternfoldPDF 2479x3508 300x300dpi"));
}

void TestPrtCups::readAheadIsTheFirstRead_data() {
    QTest::addColumn<int>("scheduler");
    QTest::newRow("the PDF printer") << int(print_service::WithPdfPrinter);
    QTest::newRow("no printer") << int(print_service::Empty);
    QTest::newRow("a stopped service") << int(print_service::Stopped);
}

void TestPrtCups::readAheadIsTheFirstRead() {
    QFETCH(int, scheduler);
    const auto service = print_service::Scheduler(scheduler);
    const FirstRead asked = firstRead(service, false);
    const FirstRead ahead = firstRead(service, true);
    // The same metrics or the same failure, from the same requests: the first read
    // takes the answers asked for ahead.
    QCOMPARE(ahead.metrics, asked.metrics);
    QCOMPARE(ahead.failure, asked.failure);
    QCOMPARE(ahead.requests, asked.requests);
    if (service == print_service::WithPdfPrinter) {
        QCOMPARE(ahead.metrics, QString("LanternfoldPDF 2479x3508 300x300dpi"));
        // The default with its attributes, then its PPD.
        QCOMPARE(ahead.requests, 2);
    }
}

void TestPrtCups::readAheadForOtherSettingsIsDropped() {
    // Settings changed before the first read: what was read ahead for the queue's
    // own ones must not be taken.
    const FirstRead turned = firstRead(print_service::WithPdfPrinter, true, [] {
        PrinterSettings landscape = Printer().Settings();
        landscape.orientation = poLandscape;
        Printer().SetSettings(landscape);
    });
    QCOMPARE(turned.failure, QString());
    QCOMPARE(turned.metrics, QString("LanternfoldPDF 3508x2479 300x300dpi"));
    // A printer chosen from the list before the first read is read as chosen.
    QVERIFY(print_service::AddPdfPrinter("Other", print_service::pdfPrinterPpd));
    const FirstRead chosen = firstRead(print_service::WithPdfPrinter, true,
                                       [] { QVERIFY(print_service::SelectPrinter("Other")); });
    QVERIFY(print_service::Lpadmin({"-x", "Other"}));
    QCOMPARE(chosen.failure, QString());
    QCOMPARE(chosen.metrics, QString("Other 2479x3508 300x300dpi"));
}

void TestPrtCups::oneDownloadOfThePpdPerReading_data() {
    QTest::addColumn<bool>("oneReading");
    QTest::addColumn<bool>("otherQueue");
    QTest::addColumn<int>("ownDownloads");
    QTest::addColumn<int>("otherDownloads");
    QTest::newRow("the papers, then the metrics of one job") << true << false << 1 << 0;
    QTest::newRow("the same, apart") << false << false << 2 << 0;
    QTest::newRow("another queue chosen in between") << true << true << 1 << 1;
}

// The paper list and the metrics that follow it in one job share one download of the
// queue's PPD, and only the queue's own; nothing of it outlasts the metrics.
void TestPrtCups::oneDownloadOfThePpdPerReading() {
    QFETCH(bool, oneReading);
    QFETCH(bool, otherQueue);
    QFETCH(int, ownDownloads);
    QFETCH(int, otherDownloads);
    const TemporaryFolder temp;
    QVERIFY(print_service::AddPdfPrinter("Other", print_service::pdfPrinterPpd));
    const auto downloads = [](const QString& queue) {
        return print_service::AccessLogCount("/printers/" + queue + ".ppd");
    };
    const QString own = print_service::printerName;
    const int ownBefore = downloads(own);
    const int otherBefore = downloads("Other");
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QString failure;
    QStringList leftInTheReading;
    {
        std::optional<TPrinter::OneReading> reading;
        if (oneReading)
            reading.emplace(Printer());
        failure = FailureOf([&] {
            const std::vector<std::string> papers = Printer().Papers().names;
            if (std::find(papers.begin(), papers.end(), "Letter") == papers.end())
                throw Exception("Letter is not among the papers");
            if (otherQueue && !print_service::SelectPrinter("Other"))
                throw Exception("Other is not among the printers");
            PrinterSettings letter = Printer().Settings();
            letter.paperKey = "Letter";
            Printer().SetSettings(letter);
            ReadPrinterMetrics();
            // The job that follows may end by a signal, without unwinding.
            leftInTheReading = temp.Files();
        });
    }
    QVERIFY(print_service::Lpadmin({"-x", "Other"}));
    QCOMPARE(failure, QString());
    QCOMPARE(MetricsText(), (otherQueue ? "Other" : own) + " 2550x3300 300x300dpi");
    QCOMPARE(downloads(own) - ownBefore, ownDownloads);
    QCOMPARE(downloads("Other") - otherBefore, otherDownloads);
    QCOMPARE(leftInTheReading, QStringList());
    QCOMPARE(temp.Files(), QStringList());
}

QTEST_APPLESS_MAIN(TestPrtCups)
#include "tst_prt_cups.moc"
