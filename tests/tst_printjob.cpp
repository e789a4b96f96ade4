/*
 * Prints cookie sheets through PrintCookieSheet against a fake printing service and a home folder
 * made for the test, then judges the log file, the documents the service recorded and the failure
 * text. The fixture's init installs seams, home and service; a test may then change the printer,
 * the log or the disk before it prints. Most tests print through failureOf, where an empty string
 * means success. Tests of failure often plant an earlier log first, since a failed job must leave
 * it as it was. The later tests cover how the log is saved: permissions, leftover files,
 * concurrent writers and disks that take no file.
 */
#include "failure.h"
#include "fakeprintbackend.h"
#include "homefolder.h"
#include "platform/core/errors.h"
#include "platform/core/printer.h"
#include "platform/core/stringlist.h"
#include "printjob.h"
#include "prt.h"
#include "seams.h"

#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Positions count sixteenths of an inch, so 48 goes with 3.000, 40 with 2.500 and 8 with .500. The
// texts travel separately and are logged as given, so a test that changes a position must change
// its text too if the two are to agree.
struct Job {
    int widthPosition = 48;
    int lengthPosition = 48;
    std::string across = "Cookies Across = 2";
    std::string down = "Cookies Down = 3";
    std::string widthText = "3.000";
    std::string lengthText = "3.000";
    bool tabs = true;
};

// Prints with kind 0 and gives back the failure's text, empty on success, so one QCOMPARE covers
// both outcomes.
QString failureOf(const Job& job) {
    return FailureOf([&] {
        PrintCookieSheet(std::int16_t(job.widthPosition), std::int16_t(job.lengthPosition),
                         job.across, job.down, job.widthText, job.lengthText, 0, job.tabs);
    });
}

// join puts CR LF between the lines, so the last one needs its own. Splitting a log on CR LF
// therefore leaves one empty item at the end.
QByteArray crlf(const QStringList& lines) {
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

// The log holds one such line per column that fits across the page. With 4800 dots across and
// cookies 1800 dots long, n is 4800 / 1800 = 2, rounded down.
QStringList columnLines(int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << "Finished drawing a column to printer.";
    return lines;
}

} // namespace

// Print jobs against a printing service of the test's own.
class TestPrintJob : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CreateTagKinds(); }
    void init();
    void cleanup();
    void logNamesTheKind_data();
    void logNamesTheKind();
    void defaultExample();
    void unequalResolutions();
    void cookieLongerThanThePage();
    void countTextsAreLoggedAsPassed();
    void secondJobReplacesTheLog();
    void penColourStaysForEveryDocument();
    void metricsFailure();
    void printingInProgress();
    void secondPrintWhileTheFirstIsHandedOver();
    void secondPrintWhileTheLogIsWritten();
    void refusedDocument();
    void printerCannotBeOpened();
    void logKeepsItsPermissions_data();
    void logKeepsItsPermissions();
    void logTakesNoOtherUsersPermissions();
    void logRewrittenInPlaceWhereNoNewFileFits();
    void leftoverTemporariesAreRemoved();
    void writersSavingAtOnce();
    void logPathWithoutHome_data();
    void logPathWithoutHome();
    void cannotCreateFile_data();
    void cannotCreateFile();
    void diskFull();

private:
    std::unique_ptr<PrintSeams> seams_;
    std::unique_ptr<TestHome> home_;
    // Points to the service that init installed. A test that installs another one does not store
    // it here, so documents must not be read through this pointer there.
    std::shared_ptr<FakeService> service_;
};

void TestPrintJob::init() {
    seams_ = std::make_unique<PrintSeams>();
    home_ = std::make_unique<TestHome>();
    // 600 dots per inch both ways on 4800 by 6400 dots: a 3-inch cookie takes 1800 dots, so two
    // fit across and three down, as the default count texts say.
    service_ = InstallFakeService({{"Office Laser", 600, 600, 4800, 6400}}, "Office Laser");
}

void TestPrintJob::cleanup() {
    seams_.reset();
    service_.reset();
    // The home folder goes last, so it still exists while the seams and the service are let go.
    home_.reset();
}

void TestPrintJob::logNamesTheKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line"); // the log's second line, or the failure
    QTest::newRow("the first, as Print passes it") << 0 << "Standard";
    QTest::newRow("the group's only item") << 5 << "Oval/Circle";
    QTest::newRow("the last") << 6 << "Scalloped";
    // Valid kinds run from 0 to 6, so 7 is the first index that must fail.
    QTest::newRow("past the end") << 7 << "List index out of bounds (7)";
}

void TestPrintJob::logNamesTheKind() {
    QFETCH(int, kind);
    QFETCH(QString, line);
    home_->writeLog(previousLog);
    const QString failure = FailureOf([&] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", kind,
                         true);
    });
    // The column "line" serves both branches. A job that wrongly succeeds compares its log with
    // the failure text, and one that wrongly fails compares its failure with a kind's name, so
    // either mistake shows.
    if (failure.isEmpty()) {
        QCOMPARE(QString::fromUtf8(home_->readLog()).split("\r\n").value(1), line);
    } else {
        QCOMPARE(failure, line);
        QCOMPARE(home_->readLog(), previousLog);
        QVERIFY(service_->documents.empty());
    }
}

void TestPrintJob::defaultExample() {
    QCOMPARE(failureOf({}), QString());
    const QByteArray expected = crlf(QStringList{
                                         "Office Laser",
                                         "Standard",
                                         "Printable area is X =4800 Y =6400",
                                         "dpi =600",
                                         "# of Cookies Across = 2 Cookies Down = 3",
                                         "Cookie size in inches is W =3.000 L =3.000",
                                         "Cookie size in dots is W =1800 L =1800",
                                     } +
                                     columnLines(2) + QStringList{"Printing done."});
    QCOMPARE(home_->readLog(), expected);
    // Checks the expected text itself against a fixed length: 277 bytes for everything but the
    // printer's name, line ends included, plus 12 for the name, 289 in all. An accidental edit to
    // the lines above is caught here even if the log changed with it.
    QCOMPARE(expected.size(), 277 + int(strlen("Office Laser")));
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));

    QCOMPARE(int(service_->documents.size()), 1);
    const FakeDocument& doc = service_->documents.front();
    QVERIFY(doc.finished);
    QCOMPARE(doc.title, std::string("Lanternfold sheet (3.000 x 3.000 in)"));
    QVERIFY(!Printer().Printing());
}

void TestPrintJob::unequalResolutions() {
    InstallFakeService({{"Wide", 600, 300, 4800, 3180}}, "Wide");
    Job job;
    job.lengthPosition = 40;
    job.lengthText = "2.500";
    QCOMPARE(failureOf(job), QString());
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines.mid(2, 2), (QStringList{"Printable area is X =4800 Y =3180", "dpi =600"}));
    // W runs down at 300 dpi, L across at 600: 3 inches are 900 dots, 2.5 are 1500.
    QCOMPARE(lines[6], QString("Cookie size in dots is W =900 L =1500"));
    // 4800 dots across hold 1500 three times, with 300 left over.
    QCOMPARE(lines.mid(7, 4), columnLines(3) + QStringList{"Printing done."});
}

void TestPrintJob::cookieLongerThanThePage() {
    // The page must be narrower than the cookie: 8 inches at 600 dpi are 4800 dots, exactly the
    // default page width, so the width drops to 4000 and no column fits. The job still succeeds,
    // with a finished document and an empty page.
    service_->find("Office Laser")->pageWidth = 4000;
    Job job;
    job.lengthPosition = 128;
    job.lengthText = "8.000";
    QCOMPARE(failureOf(job), QString());
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines.size(), 8 + 1); // the last line's CR LF leaves an empty tail
    QCOMPARE(lines[6], QString("Cookie size in dots is W =1800 L =4800"));
    QCOMPARE(lines[7], QString("Printing done."));
    QCOMPARE(int(service_->documents.size()), 1);
    QVERIFY(service_->documents.front().finished);
    QVERIFY(service_->documents.front().page.boundingRect().isEmpty());
}

void TestPrintJob::countTextsAreLoggedAsPassed() {
    // Counts shown for an older printer state: line 5 keeps them, the rest follows the printer.
    Job job;
    job.across = "Cookies Across = 5";
    job.down = "Cookies Down = 7";
    QCOMPARE(failureOf(job), QString());
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines[4], QString("# of Cookies Across = 5 Cookies Down = 7"));
    // Two columns, from 4800 / 1800, although the text above says five.
    QCOMPARE(lines.count("Finished drawing a column to printer."), 2);
}

void TestPrintJob::secondJobReplacesTheLog() {
    QCOMPARE(failureOf({}), QString());
    Job second;
    second.widthPosition = 8;
    second.widthText = ".500";
    QCOMPARE(failureOf(second), QString());
    const QByteArray log = home_->readLog();
    QVERIFY(log.contains("Cookie size in inches is W =.500 L =3.000\r\n"));
    QVERIFY(log.endsWith("Printing done.\r\n"));
    // One closing line shows that the second log replaced the first and was not appended to it.
    QCOMPARE(log.count("Printing done."), 1);
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
}

void TestPrintJob::penColourStaysForEveryDocument() {
    // Set once before both jobs: the colour belongs to the printer's canvas and has to outlast
    // each document.
    Printer().Canvas().Pen().SetColor(clRed);
    QCOMPARE(failureOf({}), QString());
    QCOMPARE(failureOf({}), QString());
    QCOMPARE(int(service_->documents.size()), 2);
    for (const FakeDocument& doc : service_->documents) {
        const QSet<QRgb> colours = InkColours(doc);
        QVERIFY(!colours.isEmpty());
        // Full red with equal green and blue below 255 accepts red blended with white at a line's
        // edge, such as 255, 128, 128, and refuses black or grey.
        for (const QRgb c : colours)
            QVERIFY2(qRed(c) == 255 && qGreen(c) == qBlue(c) && qGreen(c) < 255,
                     qPrintable(QString::number(c, 16)));
    }
    QCOMPARE(Printer().Canvas().Pen().Width(), 2);
    QCOMPARE(Printer().Canvas().Pen().Style(), psSolid);
}

void TestPrintJob::metricsFailure() {
    // With no printer at all, the job fails while it reads the metrics, before it touches the log.
    InstallFakeService({}, "");
    home_->writeLog(previousLog);
    QCOMPARE(failureOf({}), QString("There is no default printer currently selected"));
    QCOMPARE(home_->readLog(), previousLog);
}

void TestPrintJob::printingInProgress() {
    home_->writeLog(previousLog);
    Printer().BeginDoc();
    QCOMPARE(failureOf({}), QString("Printing in progress"));
    // The one document is the test's own from BeginDoc; the refused job must not add another.
    QCOMPARE(int(service_->documents.size()), 1);
    Printer().Abort();
    QCOMPARE(home_->readLog(), previousLog);
}

void TestPrintJob::secondPrintWhileTheFirstIsHandedOver() {
    QString nested;
    Printer().SetOnAbortCheck([&] {
        // The refusal's text doubles as the guard: once it is filled, later calls of this check do
        // not print again. Returning true lets the first job carry on.
        if (nested.isEmpty()) {
            Job second;
            second.widthText = "second";
            nested = failureOf(second);
        }
        return true;
    });
    QCOMPARE(failureOf({}), QString());
    QCOMPARE(nested, QString("Printing in progress"));
    QCOMPARE(int(service_->documents.size()), 1);
    QVERIFY(home_->readLog().contains("W =3.000 L =3.000"));
}

void TestPrintJob::secondPrintWhileTheLogIsWritten() {
    // This printer waits for nothing but the disk: its waits are the log's.
    QString nested;
    bool called = false;
    Printer().SetWhileWaiting([&] {
        if (!called) {
            // Set before the nested print, so that a wait inside that print cannot start a third.
            called = true;
            // The document is already over here, yet the second print must be refused: a job
            // counts as in progress until its log is saved. A failed check in this lambda leaves
            // the lambda, not the test.
            QVERIFY(!Printer().Printing());
            Job second;
            second.widthText = "second";
            nested = failureOf(second);
        }
    });
    QCOMPARE(failureOf({}), QString());
    QVERIFY(called);
    QCOMPARE(nested, QString("Printing in progress"));
    QCOMPARE(int(service_->documents.size()), 1);
    QVERIFY(home_->readLog().contains("W =3.000 L =3.000"));
}

void TestPrintJob::refusedDocument() {
    home_->writeLog(previousLog);
    service_->find("Office Laser")->refusal = "The printer or class does not exist.";
    // The service's own words must arrive unchanged as the failure.
    QCOMPARE(failureOf({}), QString("The printer or class does not exist."));
    QCOMPARE(home_->readLog(), previousLog);
    QVERIFY(!Printer().Printing());
}

void TestPrintJob::printerCannotBeOpened() {
    home_->writeLog(previousLog);
    service_->find("Office Laser")->openFails = true;
    QCOMPARE(failureOf({}), QString("Printer selected is not valid"));
    QVERIFY(service_->documents.empty());
    QVERIFY(!Printer().Printing());
    QCOMPARE(home_->readLog(), previousLog);
}

namespace {
// Keeps the setuid, setgid and sticky bits along with the nine permission bits. A file that cannot
// be examined gives 0, which matches none of the modes the tests expect.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return stat(path.toLocal8Bit(), &st) == 0 ? st.st_mode & 07777 : 0;
}
} // namespace

void TestPrintJob::logKeepsItsPermissions_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << 0600;
    QTest::newRow("group may read") << 0640;
    // Under a umask of 022 a new file would get 0644, so this row shows that the old log's mode is
    // carried over and not made afresh.
    QTest::newRow("everybody may write") << 0666;
}

void TestPrintJob::logKeepsItsPermissions() {
    QFETCH(int, mode);
    home_->writeLog(previousLog);
    QVERIFY(chmod(home_->logPath().toLocal8Bit(), mode_t(mode)) == 0);
    QCOMPARE(failureOf({}), QString());
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
    QCOMPARE(modeOf(home_->logPath()), mode_t(mode));
}

// A log that another user planted, with every permission bit set, leaves none of them
// to the new one: it gets a new file's.
void TestPrintJob::logTakesNoOtherUsersPermissions() {
    if (geteuid() != 0)
        QSKIP("a file of another user's can only be made by root");
    home_->writeLog(previousLog);
    constexpr uid_t other = 64100;
    QVERIFY(chown(home_->logPath().toLocal8Bit(), other, other) == 0);
    // chmod has to follow chown, because a change of owner may clear the setuid and setgid bits.
    QVERIFY(chmod(home_->logPath().toLocal8Bit(), 06777) == 0);
    QCOMPARE(failureOf({}), QString());
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
    // umask can be read only by setting it, so it is put back at once. With 022 the log should
    // have 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    QCOMPARE(modeOf(home_->logPath()), mode_t(0666 & ~mask));
    struct stat st {};
    QVERIFY(stat(home_->logPath().toLocal8Bit(), &st) == 0 && st.st_uid == geteuid());
}

void TestPrintJob::logRewrittenInPlaceWhereNoNewFileFits() {
    home_->writeLog(previousLog);
    if (geteuid() == 0) {
        // Root creates files in any folder; a disk whose last inode the log holds takes none.
        const QByteArray old = home_->readLog();
        if (!home_->mountSmallDisk(64, 2))
            QSKIP("a folder without room for a file needs a tmpfs, which cannot be mounted here");
        home_->writeLog(old);
        // Proves the setup: if this file could be created, the log would not have to be rewritten
        // in place.
        QVERIFY(!QFile(home_->path() + "/probe").open(QIODevice::WriteOnly));
    } else {
        QVERIFY(chmod(home_->path().toLocal8Bit(), 0555) == 0);
    }
    QVERIFY(chmod(home_->logPath().toLocal8Bit(), 0640) == 0);
    const QString failure = failureOf({});
    // Put back before the checks, since a failed one returns at once and would leave a folder that
    // cannot be emptied.
    chmod(home_->path().toLocal8Bit(), 0755);
    QCOMPARE(failure, QString());
    QVERIFY(home_->readLog().startsWith("Office Laser\r\n"));
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
    QCOMPARE(modeOf(home_->logPath()), mode_t(0640));
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
}

void TestPrintJob::leftoverTemporariesAreRemoved() {
    // What a job killed at its rename leaves, and names that only look like it.
    const QString log = home_->logPath();
    const auto make = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(previousLog) > 0;
    };
    // A leftover is the log's name, a dot and six characters, and a regular file. The first two
    // match; the next two have five and eight characters, and notes.Txt has another base name.
    // Folder and Linked have six, but are a directory and a symbolic link, so they must stay.
    QVERIFY(make(log + ".Ab3xYz"));
    QVERIFY(make(log + ".q9Q9q9"));
    QVERIFY(make(log + ".short"));
    QVERIFY(make(log + ".toolong1"));
    QVERIFY(make(home_->path() + "/notes.Txt.Ab3xYz"));
    QVERIFY(QDir().mkdir(log + ".Folder"));
    QVERIFY(QFile::link(home_->path() + "/notes.Txt.Ab3xYz", log + ".Linked"));
    QCOMPARE(failureOf({}), QString());
    QStringList left = home_->strayFiles();
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    left.sort();
    QCOMPARE(left, (QStringList{"_~PrtCookies.Txt.Folder", "_~PrtCookies.Txt.Linked",
                                "_~PrtCookies.Txt.short", "_~PrtCookies.Txt.toolong1",
                                "notes.Txt.Ab3xYz"}));
}

// Each writer's clean-up of leftovers meets the others' new files at every step of
// their save; no save may take another's file for a leftover.
void TestPrintJob::writersSavingAtOnce() {
    constexpr int writers = 4;
    constexpr int savesEach = 300;
    const std::string log = home_->logPath().toStdString();
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        // Separate processes, because the writers must share nothing but the folder. Each saves
        // 300 times, 1200 saves in all.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            TStringList lines;
            lines.Add("Writer " + std::to_string(w));
            try {
                for (int i = 0; i < savesEach; ++i)
                    lines.SaveToFile(log);
            } catch (const std::exception&) {
                // _exit ends the child without running the parent's exit handlers or returning
                // into the test runner, which would go on with the remaining tests in a second
                // process.
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    int failed = 0;
    for (const pid_t child : children) {
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child killed by a signal counts as failed too; its exit status means something only
        // when WIFEXITED holds.
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    QCOMPARE(failed, 0);
    // Any writer may have saved last, but the log must be one whole line of one writer, such as
    // "Writer 2", never a mixture or a part.
    QVERIFY(QRegularExpression("^Writer [0-3]\\r\\n$").match(home_->readLog()).hasMatch());
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
}

void TestPrintJob::logPathWithoutHome_data() {
    QTest::addColumn<bool>("unset");
    QTest::newRow("HOME unset") << true;
    QTest::newRow("HOME empty") << false;
}

void TestPrintJob::logPathWithoutHome() {
    QFETCH(bool, unset);
    const QByteArray home = qgetenv("HOME");
    if (unset)
        qunsetenv("HOME");
    else
        qputenv("HOME", "");
    const std::string path = PrintLogPath();
    // Restored before the first check, so that a failure here cannot leave later tests without
    // HOME.
    qputenv("HOME", home);
    const passwd* account = getpwuid(getuid());
    QVERIFY(account);
    // An empty HOME counts as none: in both rows the folder comes from the account's entry.
    QCOMPARE(path, std::string(account->pw_dir) + "/_~PrtCookies.Txt");
}

void TestPrintJob::cannotCreateFile_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a folder in the file's place") << "folder";
    QTest::newRow("a read-only log") << "read-only log";
    QTest::newRow("a folder that takes no file, no log yet") << "full folder";
    QTest::newRow("a read-only disk") << "read-only disk";
}

void TestPrintJob::cannotCreateFile() {
    QFETCH(QString, obstacle);
    if (obstacle == "folder") {
        QVERIFY(QDir().mkdir(home_->logPath()));
    } else if (obstacle == "read-only log") {
        home_->writeLog(previousLog);
        // Replacing the file by a rename would need write permission on the folder alone, so the
        // save has to respect the log's own mode. This row runs as root as well.
        QVERIFY(chmod(home_->logPath().toLocal8Bit(), 0444) == 0);
    } else if (obstacle == "read-only disk") {
        // Neither a new file nor the old one in place can be written there.
        if (!home_->mountSmallDisk(64))
            QSKIP("a read-only disk needs a tmpfs, which only root can mount");
        home_->writeLog(previousLog);
        QVERIFY(home_->remountReadOnly());
    } else if (geteuid() == 0) {
        // Root creates files in any folder whatever its mode; a disk without a free inode
        // takes none.
        if (!home_->mountSmallDisk(64, 1))
            QSKIP("a folder that takes no file needs a tmpfs, which cannot be mounted here");
    } else {
        QVERIFY(chmod(home_->path().toLocal8Bit(), 0555) == 0);
    }

    const QString failure = failureOf({});
    chmod(home_->path().toLocal8Bit(), 0755);
    QCOMPARE(failure, "Cannot create file " + home_->logPath());
    // These are the two obstacles with an earlier log to preserve.
    if (obstacle == "read-only log" || obstacle == "read-only disk")
        QCOMPARE(home_->readLog(), previousLog);
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
}

void TestPrintJob::diskFull() {
    if (!home_->mountSmallDisk(16))
        QSKIP("a full disk needs a small tmpfs, which only root can mount");
    home_->writeLog(previousLog);
    // Filled after the earlier log is written, which needs room itself. Creating a file must still
    // work and writing to it fail, hence another message than for a file that cannot be created.
    home_->fillDisk();
    QCOMPARE(failureOf({}), QString("Stream write error"));
    QCOMPARE(home_->readLog(), previousLog);
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
    QCOMPARE(int(service_->documents.size()), 1); // the page had gone to the printer
}

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
