#include "cupstestcase.h"
#include "failure.h"
#include "homefolder.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"
#include "shortlimits.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

void freshPrinter() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
}

bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

// A restarted scheduler numbers its jobs afresh and the PDF printer names its files
// after them: the earlier ones go first, so that none is overwritten.
bool restart() {
    if (!print_service::Restart())
        return false;
    for (const QString& pdf : print_service::WaitForPdfs(0, 0))
        QFile::remove(pdf);
    freshPrinter();
    return true;
}

bool queueCommand(const QString& command) {
    return run(command, {"-h", print_service::Socket(print_service::WithPdfPrinter),
                         print_service::printerName});
}

bool useScheduler(print_service::Scheduler scheduler) {
    print_service::InstallCupsPrinter(scheduler);
    return true;
}

// A fault: how it is made before Print and cleared before the next one. An earlier
// log is there first unless the fault puts something else in the log's place.
struct Fault {
    std::function<bool(TestHome&)> make;
    std::function<bool(TestHome&)> clear = [](TestHome&) { return true; };
    bool earlierLog = true;
    bool needsRoot = false; // for mounting a small disk over the home folder
    std::function<void(TestHome&)> verify = [](TestHome&) {};
};

// What a Print said that was tried while another was handed over.
QString& secondPrint() {
    static QString said;
    return said;
}

bool remountWritable(TestHome& home) {
    return run("mount", {"-o", "remount,rw", home.path()});
}

const std::map<QString, Fault>& faults() {
    using print_service::Scheduler;
    static const std::map<QString, Fault> all = {
        {"no printer",
         {[](TestHome&) { return useScheduler(Scheduler::Empty); },
          [](TestHome&) { return useScheduler(Scheduler::WithPdfPrinter); }}},
        {"service not running at start",
         {[](TestHome&) { return useScheduler(Scheduler::Stopped); },
          [](TestHome&) { return useScheduler(Scheduler::WithPdfPrinter); }}},
        {"service stopped before Print",
         {[](TestHome&) { return ReadPrinterMetrics(), print_service::Kill(); },
          [](TestHome&) { return restart(); }}},
        {"queue deleted before Print",
         {[](TestHome&) {
              return print_service::AddPdfPrinter("Doomed") &&
                     print_service::SelectPrinter("Doomed") &&
                     (ReadPrinterMetrics(), print_service::Lpadmin({"-x", "Doomed"}));
          },
          [](TestHome&) { return freshPrinter(), true; }}},
        {"queue disabled",
         {[](TestHome&) { return queueCommand("cupsdisable"); },
          [](TestHome&) { return queueCommand("cupsenable"); }}},
        {"queue rejecting jobs",
         {[](TestHome&) { return queueCommand("cupsreject"); },
          [](TestHome&) { return queueCommand("cupsaccept"); }}},
        {"scheduler frozen before Print",
         {[](TestHome&) { return ReadPrinterMetrics(), print_service::Freeze(); },
          [](TestHome&) { return print_service::Thaw(); }}},
        {"home read-only",
         {[](TestHome& home) {
              return home.mountSmallDisk(64) && (home.writeLog(previousLog), true) &&
                     home.remountReadOnly();
          },
          remountWritable, false, true}},
        {"log path a folder",
         {[](TestHome& home) { return QDir().mkdir(home.logPath()); },
          [](TestHome& home) { return QDir().rmdir(home.logPath()); }, false}},
        {"log read-only",
         {[](TestHome& home) { return chmod(home.logPath().toLocal8Bit(), 0444) == 0; },
          [](TestHome& home) { return chmod(home.logPath().toLocal8Bit(), 0644) == 0; }}},
        {"log a symlink",
         {[](TestHome& home) {
              QFile target(home.path() + "/target");
              return target.open(QIODevice::WriteOnly) && target.write(previousLog) > 0 &&
                     (target.close(), QFile::link(target.fileName(), home.logPath()));
          },
          [](TestHome&) { return true; }, false, false,
          [](TestHome& home) {
              // The link is replaced; its target keeps what it held.
              QVERIFY(!QFileInfo(home.logPath()).isSymLink());
              QFile target(home.path() + "/target");
              QVERIFY(target.open(QIODevice::ReadOnly));
              QCOMPARE(target.readAll(), previousLog);
          }}},
        {"log a dangling symlink",
         {[](TestHome& home) { return QFile::link(home.path() + "/nowhere", home.logPath()); },
          [](TestHome&) { return true; }, false}},
        {"disk full",
         {[](TestHome& home) {
              return home.mountSmallDisk(16) && (home.writeLog(previousLog), home.fillDisk(), true);
          },
          [](TestHome& home) { return QFile::remove(home.path() + "/filler"); }, false, true}},
        {"stale temporary log", {[](TestHome& home) {
             QFile stale(home.path() + "/_~PrtCookies.Txt.Ab12Cd");
             return stale.open(QIODevice::WriteOnly) && stale.write(previousLog) > 0;
         }}},
        {"Print again during the hand-over",
         {[](TestHome&) {
              secondPrint() = QString();
              Printer().SetOnAbortCheck([] {
                  if (secondPrint().isNull())
                      secondPrint() = runJob();
                  return true;
              });
              return true;
          },
          [](TestHome&) { return Printer().SetOnAbortCheck({}), true; }, true, false,
          [](TestHome&) { QCOMPARE(secondPrint(), QString("Printing in progress")); }}},
    };
    return all;
}

enum class Log { Earlier, New, None };

} // namespace

// Faults of the print service and of the disk, each made for real before a Print:
// the message, what became of the log, the pages at the service, and the next Print
// once the fault is cleared.
class TestFaults : public CupsTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fault_data();
    void fault();

private:
    std::unique_ptr<PrintSeams> seams_;
    std::unique_ptr<TestHome> home_;
    const Fault* uncleared_ = nullptr; // a fault whose row failed before clearing it
};

void TestFaults::init() {
    seams_ = std::make_unique<PrintSeams>();
    print_service::Use(print_service::WithPdfPrinter);
    freshPrinter();
    home_ = std::make_unique<TestHome>();
    print_service::WaitForPdfs(0); // earlier jobs done: the pages counted are this test's
}

void TestFaults::cleanup() {
    if (uncleared_)
        uncleared_->clear(*home_);
    uncleared_ = nullptr;
    print_service::Thaw();
    seams_.reset();
    home_.reset();
}

void TestFaults::fault_data() {
    QTest::addColumn<QString>("message"); // a pattern; empty: the job succeeds
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("pages");   // at the service before the fault is cleared
    QTest::addColumn<bool>("silent"); // the service never answers: short limits pass
    const auto row = [](const char* fault, const char* message, Log log, int pages,
                        bool silent = false) {
        QTest::newRow(fault) << QString(message) << int(log) << pages << silent;
    };
    // The system's or the service's own words for that fault, word for word.
    const auto unreachable = [](const char* why) {
        return "^Win32 Error\\.  Code: 1282\\.\\nThe print service at \\S+ cannot be reached: " +
               QByteArray(why) + "$";
    };
    row("no printer", "^There is no default printer currently selected$", Log::Earlier, 0);
    // No socket at all, and a socket that nobody listens on any more.
    row("service not running at start", unreachable("No such file or directory"), Log::Earlier, 0);
    row("service stopped before Print", unreachable("Connection refused"), Log::Earlier, 0);
    row("queue deleted before Print", "^Printer selected is not valid$", Log::Earlier, 0);
    row("queue disabled", "", Log::New, 0);
    row("queue rejecting jobs",
        "^The print service did not take the document: Destination \"LanternfoldPDF\" is not "
        "accepting jobs\\.$",
        Log::Earlier, 0);
    const QString frozen =
        "^" + QRegularExpression::escape(NoAnswerMessage(ShortLimits::readSeconds)) + "$";
    row("scheduler frozen before Print", qPrintable(frozen), Log::Earlier, 0, true);
    const char* cannotCreate = "^Cannot create file .+/_~PrtCookies\\.Txt$";
    row("home read-only", cannotCreate, Log::Earlier, 1);
    row("log path a folder", cannotCreate, Log::None, 1);
    row("log read-only", cannotCreate, Log::Earlier, 1);
    row("log a symlink", "", Log::New, 1);
    row("log a dangling symlink", "", Log::New, 1);
    row("disk full", "^Stream write error$", Log::Earlier, 1);
    row("stale temporary log", "", Log::New, 1);
    row("Print again during the hand-over", "", Log::New, 1);
}

void TestFaults::fault() {
    QFETCH(QString, message);
    QFETCH(int, log);
    QFETCH(int, pages);
    QFETCH(bool, silent);
    const Fault& fault = faults().at(QTest::currentDataTag());
    if (fault.needsRoot && geteuid() != 0)
        QSKIP("the fault needs a small disk over the home folder, which only root can mount");
    if (fault.earlierLog)
        home_->writeLog(previousLog);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();

    uncleared_ = &fault;
    std::optional<ShortLimits> limits;
    if (silent)
        limits.emplace();
    QVERIFY(fault.make(*home_));
    const QString failure = runJob();
    limits.reset();
    if (message.isEmpty())
        QCOMPARE(failure, QString());
    else
        QVERIFY2(failure.contains(QRegularExpression(message)), qPrintable(failure));
    // The words of the answer to that request, never a status or errno left from another.
    for (const char* stale : {"successful-ok", "Success."})
        QVERIFY2(!failure.contains(stale), qPrintable(failure));

    // The earlier log whole, a new one whole, or none at all.
    const QByteArray written = home_->readLog();
    if (log == int(Log::Earlier))
        QCOMPARE(written, previousLog);
    else if (log == int(Log::New))
        QVERIFY2(written.startsWith("LanternfoldPDF\r\n") && written.endsWith("Printing done.\r\n"),
                 written.constData());
    else
        QVERIFY(written.isEmpty());
    QCOMPARE(home_->strayFiles().filter("_~PrtCookies.Txt."), QStringList());
    fault.verify(*home_);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!Printer().Printing());
    QCOMPARE(print_service::PdfsOnceIdle(pages ? print_service::pdfWaitMs : 2000).size(),
             pdfsBefore + pages);

    // Cleared, the next Print prints; a held page arrives then too.
    uncleared_ = nullptr;
    QVERIFY(fault.clear(*home_));
    const int pdfsNow = print_service::WaitForPdfs(0, 0).size();
    const int held = message.isEmpty() && pages == 0 ? 1 : 0;
    QCOMPARE(runJob(), QString());
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
    QCOMPARE(print_service::WaitForPdfs(pdfsNow + 1 + held).size(), pdfsNow + 1 + held);
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
