#include "cupsjobfixture.h"
#include "cupstestcase.h"
#include "delayproxy.h"
#include "failure.h"
#include "homefolder.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/cupshandover.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"
#include "sheetrun.h"
#include "shortlimits.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cups/cups.h>
#include <cups/ipp.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

// The PDF printer's folder emptied once earlier jobs are done: a restarted scheduler
// numbers its jobs afresh and its printer names files after them.
void clearPages() {
    print_service::WaitForPdfs(0);
    for (const QString& pdf : print_service::WaitForPdfs(0, 0))
        QFile::remove(pdf);
}

// The queue's jobs that are held, as the scheduler with the PDF printer says.
int heldJobs(const QString& queue) {
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, qPrintable(queue), 0, CUPS_WHICHJOBS_ACTIVE);
    int held = 0;
    for (int i = 0; i < count; ++i)
        held += jobs[i].state == IPP_JSTATE_HELD ? 1 : 0;
    cupsFreeJobs(count, jobs);
    return held;
}

int pagesOnceIdle() {
    return print_service::PdfsOnceIdle().size();
}

bool newLog(const QByteArray& log) {
    return log.startsWith("LanternfoldPDF\r\n") && log.endsWith("Printing done.\r\n");
}

// The sheet command as a process of its own.
struct SheetProcess {
    QProcess process;

    // libcups's temporary files (TMPDIR) land in home too, where the tests look for
    // files left behind.
    SheetProcess(const QString& home, const QString& server, const QStringList& arguments = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("TMPDIR", home);
        env.insert("CUPS_SERVER", server);
        process.setProcessEnvironment(env);
        process.start(SheetCommand(), arguments);
    }
    // "status N", or "signal N" when a signal ended it.
    QString finish() {
        process.waitForFinished(120000);
        return QString(process.exitStatus() == QProcess::CrashExit ? "signal %1" : "status %1")
            .arg(process.exitCode());
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
};

} // namespace

// The hand-over of a page to the real scheduler when answers are lost, when the service
// is slow, when signals arrive, and when several jobs share a home folder.
class TestHandOverCups : public CupsTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lostAnswer_data();
    void lostAnswer();
    void slowService_data();
    void slowService();
    void silentService_data();
    void silentService();
    void signalDuringTheHandOver_data();
    void signalDuringTheHandOver();
    void killedWhileThePpdDownloads();
    void jobsSharingAHome();
    void runningWritersTemporaryLogIsKept();
    void homeThatIsNotUtf8();

private:
    // A fresh program printer that reaches the service through proxy, with its printer
    // list read while the proxy still passes everything at once.
    void printThrough(const DelayProxy& proxy) {
        print_service::UseSocket(proxy.Socket());
        job_->Seams().UsePrinter(nullptr);
        ReadPrinterMetrics();
    }

    std::unique_ptr<CupsJobFixture> job_;
};

void TestHandOverCups::init() {
    job_ = std::make_unique<CupsJobFixture>();
}

void TestHandOverCups::cleanup() {
    job_->Seams().UseStepHook({});
    print_service::Thaw();
    if (print_service::UnavailableReason().isEmpty() && print_service::ActiveJobs("") < 0)
        print_service::Restart();
    job_.reset();
}

void TestHandOverCups::lostAnswer_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("forget"); // the restarted scheduler has lost its jobs
    // Another client holds jobs made right after the restart, numbered as ours was.
    QTest::addColumn<bool>("others");
    using Step = CupsHandOver::Step;
    QTest::newRow("once the job exists") << int(Step::JobCreated) << 0 << false << false;
    QTest::newRow("once the document started") << int(Step::DocumentStarted) << 0 << false << false;
    QTest::newRow("at the last byte") << int(Step::DataSent) << 0 << false << false;
    QTest::newRow("5 ms after the last byte") << int(Step::DataSent) << 5 << false << false;
    QTest::newRow("20 ms after the last byte") << int(Step::DataSent) << 20 << false << false;
    QTest::newRow("50 ms after the last byte") << int(Step::DataSent) << 50 << false << false;
    QTest::newRow("300 ms after the last byte") << int(Step::DataSent) << 300 << false << false;
    QTest::newRow("once the job exists, forgotten") << int(Step::JobCreated) << 0 << true << false;
    QTest::newRow("at the last byte, forgotten") << int(Step::DataSent) << 0 << true << false;
    QTest::newRow("20 ms after the last byte, forgotten")
        << int(Step::DataSent) << 20 << true << false;
    QTest::newRow("50 ms after the last byte, forgotten")
        << int(Step::DataSent) << 50 << true << false;
    QTest::newRow("once the job exists, forgotten, its number another's")
        << int(Step::JobCreated) << 0 << true << true;
    QTest::newRow("at the last byte, forgotten, its number another's")
        << int(Step::DataSent) << 0 << true << true;
}

// The scheduler killed at one point of the hand-over and started again while the job
// waits: the page arrived and the job said so; or no page arrived and it failed; or the
// service forgot a job whose whole document it had been sent, and the job says that
// nobody can tell, with its log written as for a page with the service. Never a refusal
// for a page that came out.
void TestHandOverCups::lostAnswer() {
    QFETCH(int, step);
    QFETCH(int, afterMs);
    QFETCH(bool, forget);
    QFETCH(bool, others);
    clearPages();
    job_->Home().writeLog(previousLog);
    std::atomic<bool> killed{false};
    std::atomic<bool> restarted{false};
    constexpr int othersJobs = 3;
    const QString othersQueue = "Others";
    // Another client's held jobs, made before the hand-over asks again: numbered by the
    // forgetful service as ours was (its numbers run over all its queues).
    const auto othersTakeTheNumbers = [&] {
        restarted = print_service::Restart(forget);
        print_service::Lpadmin({"-p", othersQueue, "-v", "file:/dev/null", "-E"});
        for (int i = 0; i < othersJobs; ++i)
            QProcess::execute("lp", {"-d", othersQueue, "-H", "indefinite", "-t",
                                     "another client's", "/etc/hostname"});
    };
    job_->Seams().UseStepHook([&](CupsHandOver::Step reached) {
        if (int(reached) != step)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        const bool down = print_service::Kill();
        if (others && down)
            othersTakeTheNumbers();
        killed = down;
    });
    Printer().SetOnAbortCheck([&] {
        if (killed && !restarted)
            restarted = print_service::Restart(forget);
        return true;
    });
    const QString failure = runJob();
    job_->Seams().UseStepHook({});
    QVERIFY(killed);
    QVERIFY(restarted);
    if (others) {
        // Another client's jobs stay as it left them: held, neither released nor cancelled.
        const int held = heldJobs(othersQueue);
        print_service::CancelJobs(othersQueue);
        print_service::Lpadmin({"-x", othersQueue});
        QCOMPARE(held, othersJobs);
    }
    const int pages = pagesOnceIdle();
    const QString unsettled = "The print service restarted and no longer knows the job: check "
                              "the printer before printing again";
    if (failure.isEmpty()) {
        QVERIFY2(newLog(job_->Home().readLog()), job_->Home().readLog().constData());
        QCOMPARE(pages, 1);
    } else if (failure == unsettled) {
        QVERIFY2(step == int(CupsHandOver::Step::DataSent), qPrintable(failure));
        QVERIFY2(newLog(job_->Home().readLog()), job_->Home().readLog().constData());
        QVERIFY(pages <= 1);
    } else {
        QVERIFY2(failure.startsWith("The print service did not take the document: "),
                 qPrintable(failure));
        QCOMPARE(job_->Home().readLog(), previousLog);
        QCOMPARE(pages, 0);
    }
    // The words of the answer given, never a status left from another request.
    for (const char* stale : {"successful-ok", "Success."})
        QVERIFY2(!failure.contains(stale), qPrintable(failure));
    if (forget && step == int(CupsHandOver::Step::DataSent))
        QCOMPARE(failure, unsettled);
    QCOMPARE(print_service::ActiveJobs(print_service::printerName), 0);

    // The next Print adds one page, and only one. The pages so far go first: a scheduler
    // that lost its jobs numbers them afresh, and the PDF printer names files after them.
    Printer().SetOnAbortCheck({});
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    clearPages();
    QCOMPARE(runJob(), QString());
    QCOMPARE(pagesOnceIdle(), 1);
}

void TestHandOverCups::slowService_data() {
    QTest::addColumn<int>("delayMs"); // each request, of the metrics read and of the hand-over
    QTest::newRow("at once") << 0;
    // Each answer comes well inside the limits, all of them together long after.
    QTest::newRow("half the limits an answer") << ShortLimits::readSeconds * 1000 / 2;
}

// Through a proxy that holds every request back: each wait has its own limit, so a
// service that is slow but answers prints.
void TestHandOverCups::slowService() {
    QFETCH(int, delayMs);
    clearPages();
    job_->Home().writeLog(previousLog);
    DelayProxy proxy(print_service::Socket(print_service::WithPdfPrinter));
    QCOMPARE(proxy.Failure(), QString());
    printThrough(proxy);
    proxy.SetDelayMs(delayMs);
    const QString failure = [] {
        const ShortLimits limits(ShortLimits::readSeconds, ShortLimits::readSeconds);
        return runJob();
    }();
    proxy.SetDelayMs(0);
    print_service::Use(print_service::WithPdfPrinter);
    QCOMPARE(failure, QString());
    QVERIFY2(newLog(job_->Home().readLog()), job_->Home().readLog().constData());
    QCOMPARE(pagesOnceIdle(), 1);
    QCOMPARE(print_service::ActiveJobs(print_service::printerName), 0);
}

void TestHandOverCups::silentService_data() {
    QTest::addColumn<int>("operation");   // the IPP operation that gets no answer
    QTest::addColumn<bool>("carriedOut"); // the service did it, its answer lost on the way
    QTest::addColumn<QString>("message");
    QTest::newRow("silent on the metrics")
        << int(IPP_OP_GET_PRINTER_ATTRIBUTES) << false << NoAnswerMessage(ShortLimits::readSeconds);
    QTest::newRow("silent on the hand-over")
        << int(IPP_OP_CREATE_JOB) << false << NoAnswerMessage(ShortLimits::handOverSeconds);
    // The job that cannot be known by number is found by its hand-over's mark and
    // cancelled, never left held for good.
    QTest::newRow("the job made, its answer lost")
        << int(IPP_OP_CREATE_JOB) << true << NoAnswerMessage(ShortLimits::handOverSeconds);
}

// A service that never answers one step: the job gives up once its limit has passed;
// a request withheld never reached the service, and a job made whose answer was lost is
// cancelled.
void TestHandOverCups::silentService() {
    QFETCH(int, operation);
    QFETCH(bool, carriedOut);
    QFETCH(QString, message);
    clearPages();
    job_->Home().writeLog(previousLog);
    DelayProxy proxy(print_service::Socket(print_service::WithPdfPrinter));
    QCOMPARE(proxy.Failure(), QString());
    printThrough(proxy);
    if (carriedOut)
        proxy.SwallowAnswer(operation);
    else
        proxy.Withhold(operation);
    const int createsBefore = print_service::AccessLogCount("Create-Job");
    const QString failure = [] {
        const ShortLimits limits;
        return runJob();
    }();
    proxy.Withhold(0);
    proxy.SwallowAnswer(0);
    print_service::Use(print_service::WithPdfPrinter);
    QCOMPARE(failure, message);
    QCOMPARE(job_->Home().readLog(), previousLog);
    QCOMPARE(pagesOnceIdle(), 0);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore + (carriedOut ? 1 : 0));
    QCOMPARE(print_service::ActiveJobs(print_service::printerName), 0);
}

void TestHandOverCups::signalDuringTheHandOver_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGQUIT") << SIGQUIT;
}

// The sheet command signalled once its job exists: it cancels that job and ends by the
// signal, leaving the earlier log as it was and no file behind (the paper chosen by
// name has it download the queue's PPD for the paper list and the metrics). The document
// never reaches the service, so the signal falls inside the hand-over however busy the
// machine is.
void TestHandOverCups::signalDuringTheHandOver() {
    QFETCH(int, signal);
    clearPages();
    job_->Home().writeLog(previousLog);
    DelayProxy proxy(print_service::Socket(print_service::WithPdfPrinter));
    QCOMPARE(proxy.Failure(), QString());
    proxy.Withhold(IPP_OP_SEND_DOCUMENT);
    const int createsBefore = print_service::AccessLogCount("Create-Job");
    SheetProcess sheet(job_->Home().path(), proxy.Socket(), {"--paper", "a4"});

    QTRY_VERIFY_WITH_TIMEOUT(print_service::AccessLogCount("Create-Job") > createsBefore, 30000);
    QCOMPARE(::kill(pid_t(sheet.process.processId()), signal), 0);
    const QString ended = sheet.finish();
    QVERIFY2(ended == QString("signal %1").arg(signal), qPrintable(ended + ": " + sheet.errors()));
    QCOMPARE(job_->Home().readLog(), previousLog);
    QCOMPARE(print_service::ActiveJobs(print_service::printerName), 0);
    QCOMPARE(pagesOnceIdle(), 0);
    QVERIFY2(job_->Home().strayFiles().isEmpty(), qPrintable(job_->Home().strayFiles().join(", ")));
}

// Killed while the queue's PPD downloads, the sheet command leaves no file behind: the
// download's temporary file has no name once it is open.
void TestHandOverCups::killedWhileThePpdDownloads() {
    DelayProxy proxy(print_service::Socket(print_service::WithPdfPrinter));
    QCOMPARE(proxy.Failure(), QString());
    proxy.SetDelayMs(300);
    SheetProcess sheet(job_->Home().path(), proxy.Socket());
    const QString descriptors = QString("/proc/%1/fd").arg(sheet.process.processId());
    // A file of the home folder open that is not the log's: libcups's download.
    const auto downloading = [&] {
        for (const QString& fd :
             QDir(descriptors).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(descriptors + "/" + fd).constData(),
                                              target, sizeof target - 1);
            const QString file =
                QFile::decodeName(QByteArray(target, int(std::max<ssize_t>(length, 0))));
            if (file.startsWith(job_->Home().path() + "/") && !file.contains("PrtCookies"))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(downloading(), 30000);
    QCOMPARE(::kill(pid_t(sheet.process.processId()), SIGKILL), 0);
    QCOMPARE(sheet.finish(), QString("signal %1").arg(SIGKILL));
    QVERIFY2(job_->Home().strayFiles().isEmpty(), qPrintable(job_->Home().strayFiles().join(", ")));
}

// Two sheet commands at once, again and again, with one home: every job prints and
// every log is whole.
void TestHandOverCups::jobsSharingAHome() {
    clearPages();
    constexpr int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        SheetProcess first(job_->Home().path(),
                           print_service::Socket(print_service::WithPdfPrinter));
        SheetProcess second(job_->Home().path(),
                            print_service::Socket(print_service::WithPdfPrinter));
        const QString ended = first.finish() + ", " + second.finish();
        const QString said = first.errors() + second.errors();
        QVERIFY2(ended == "status 0, status 0" && said.isEmpty(), qPrintable(ended + ": " + said));
        QVERIFY(newLog(job_->Home().readLog()));
        QVERIFY2(job_->Home().strayFiles().isEmpty(),
                 qPrintable(job_->Home().strayFiles().join(", ")));
    }
    QCOMPARE(pagesOnceIdle(), 2 * rounds);
}

// A temporary log that its writer still holds open is not a leftover.
void TestHandOverCups::runningWritersTemporaryLogIsKept() {
    const QString other = job_->Home().logPath() + ".Ab12Cd";
    QFile temporary(other);
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    QCOMPARE(flock(temporary.handle(), LOCK_EX), 0);
    QCOMPARE(runJob(), QString());
    QVERIFY(QFile::exists(other));
    temporary.close();
    QCOMPARE(runJob(), QString());
    QVERIFY(!QFile::exists(other));
}

// The home folder's name is used as the bytes the system gave.
void TestHandOverCups::homeThatIsNotUtf8() {
    const QByteArray home = QFile::encodeName(job_->Home().path()) + "/with space \xff\xfe";
    QCOMPARE(::mkdir(home.constData(), 0755), 0);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    struct Remove {
        QByteArray folder;
        ~Remove() {
            ::unlink((folder + "/_~PrtCookies.Txt").constData());
            ::rmdir(folder.constData());
        }
    } const remove{home};
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home + "/");
    const QString failure = runJob();
    qputenv("HOME", oldHome);
    QCOMPARE(failure, QString());
    QFile log;
    const int fd = ::open((home + "/_~PrtCookies.Txt").constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    QVERIFY(log.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(newLog(log.readAll()));
}

QTEST_MAIN(TestHandOverCups)
#include "tst_handover_cups.moc"
