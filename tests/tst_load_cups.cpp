#include "fc1.h"
#include "homefolder.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "printservice.h"
#include "windowseams.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const QStringList busyQueues{"Busy1", "Busy2", "Busy3"};
constexpr int rounds = 20; // each a window Print beside a sheet command

QString sheetCommand() {
    return QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
}

// Our sheets among the PDFs: the busy queues' documents are named after their file.
int ourPages() {
    int count = 0;
    for (const QString& pdf : print_service::WaitForPdfs(0, 0))
        count += pdf.contains("busy-document") ? 0 : 1;
    return count;
}

bool wholeLog(const QByteArray& log) {
    return log.startsWith("LanternfoldPDF\r\n") && log.endsWith("Printing done.\r\n") &&
           log.count("\r\n") == 10;
}

// A document of thirty pages that the busy queues keep converting (PostScript and
// Ghostscript in the PDF printer's chain): each queue always has the next one waiting.
class BusyQueues {
public:
    explicit BusyQueues(const QString& document) {
        feeder_ = std::thread([this, document] {
            while (!stop_) {
                for (const QString& queue : busyQueues)
                    if (print_service::ActiveJobs(queue) < 2)
                        QProcess::execute(
                            "lp", {"-h", print_service::Socket(print_service::WithPdfPrinter), "-d",
                                   queue, "-t", "busy-document", document});
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    // Every busy queue has a job of its own.
    bool AllBusy() const {
        return std::all_of(busyQueues.begin(), busyQueues.end(), [](const QString& queue) {
            return print_service::ActiveJobs(queue) > 0;
        });
    }
    ~BusyQueues() {
        stop_ = true;
        feeder_.join();
        for (const QString& queue : busyQueues)
            print_service::CancelJobs(queue);
    }

private:
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

} // namespace

// Print under ordinary print traffic: the window and the sheet command print at the same
// moment, again and again, while three other queues of the same service are busy.
class TestLoadCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void printsWhileTheServiceIsBusy();

private:
    QTemporaryDir folder_;
};

void TestLoadCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    for (const QString& queue : busyQueues)
        QVERIFY(print_service::AddPdfPrinter(queue));
    const QString page = folder_.filePath("page.pdf");
    QCOMPARE(QProcess::execute(sheetCommand(), {"--output", page}), 0);
    QStringList pages;
    for (int i = 0; i < 30; ++i)
        pages << page;
    QCOMPARE(QProcess::execute("pdfunite", pages << folder_.filePath("busy-document.pdf")), 0);
}

void TestLoadCups::cleanupTestCase() {
    for (const QString& queue : busyQueues)
        print_service::Lpadmin({"-x", queue});
}

void TestLoadCups::printsWhileTheServiceIsBusy() {
    print_service::WaitForPdfs(0);
    for (const QString& pdf : print_service::WaitForPdfs(0, 0))
        QFile::remove(pdf);
    const TestHome home;
    WindowSeams seams;
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    RespondWhilePrinting(Printer());
    QStringList errors;
    seams.UseErrorBox([&](const std::string& text, const std::string&) {
        errors << QString::fromStdString(text);
    });
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int cancelsBefore = print_service::AccessLogCount("Cancel-Job");
    {
        const BusyQueues busy(folder_.filePath("busy-document.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(busy.AllBusy(), 60000);
        for (int round = 0; round < rounds; ++round) {
            QProcess sheet;
            sheet.start(sheetCommand(), QStringList());
            QVERIFY(sheet.waitForStarted());
            form.PrintButton->click();
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
            QVERIFY(wholeLog(home.readLog()));
            form.ContinueButton->click();
            // The window's job lets Qt's events run: the command may be seen ending there.
            QVERIFY(sheet.state() == QProcess::NotRunning || sheet.waitForFinished(120000));
            const QString said = QString::fromUtf8(sheet.readAllStandardError());
            QVERIFY2(sheet.exitStatus() == QProcess::NormalExit && sheet.exitCode() == 0,
                     qPrintable(said));
            QVERIFY(wholeLog(home.readLog()));
            QVERIFY2(home.strayFiles().isEmpty(), qPrintable(home.strayFiles().join(", ")));
        }
        QCOMPARE(print_service::AccessLogCount("Cancel-Job"), cancelsBefore);
    }
    // Our queue's jobs finish however long the busy ones take.
    QTRY_COMPARE_WITH_TIMEOUT(print_service::ActiveJobs(print_service::printerName), 0, 120000);
    QTRY_COMPARE_WITH_TIMEOUT(ourPages(), 2 * rounds, 20000);
}

QTEST_MAIN(TestLoadCups)
#include "tst_load_cups.moc"
