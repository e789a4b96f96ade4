#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a row: a link swapped in is the race that most often won before; the other
// kinds fail the same steps, in fewer tries, for the suite's time.
constexpr int linkWritesPerRow = 200;
constexpr int otherWritesPerRow = 50;
constexpr int runMs = 30000;
constexpr QByteArrayView precious = "the user's own precious file\n";

// Two user ids that no account has, for the two users of the machine.
uid_t freeUid(uid_t from) {
    for (uid_t uid = from; uid < from + 1000; ++uid)
        if (!getpwuid(uid))
            return uid;
    return 0;
}

// What the other user swaps in and out at the name, as fast as it can.
enum class Swapped { Link, Fifo, Folder, OthersFile };

// Forks the other user: it loops until killed, putting its entry at target and taking it
// away again. Only system calls after the fork.
pid_t startOtherUser(uid_t uid, Swapped kind, const QByteArray& target, const QByteArray& aim) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (setgid(uid) != 0 || setuid(uid) != 0)
        _exit(1);
    const char* at = target.constData();
    // A pause of some microseconds between swaps, woken as asked: the race stays as close
    // as the writer's own steps, without a core spun for it beside the suite.
    prctl(PR_SET_TIMERSLACK, 1);
    constexpr useconds_t pauseUs = 20;
    for (;;) {
        usleep(pauseUs);
        switch (kind) {
        case Swapped::Link:
            if (symlink(aim.constData(), at) == 0)
                unlink(at);
            break;
        case Swapped::Fifo:
            if (mkfifo(at, 0666) == 0)
                unlink(at);
            break;
        case Swapped::Folder:
            if (mkdir(at, 0777) == 0)
                rmdir(at);
            break;
        case Swapped::OthersFile:
            if (const int fd = open(at, O_WRONLY | O_CREAT | O_EXCL, 0666); fd >= 0) {
                close(fd);
                unlink(at);
            }
            break;
        }
    }
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// The sheet command writing into a folder that another user of the machine shares (a
// sticky folder that anyone may write to, as /tmp), while that user swaps a link to the
// writer's own file, a FIFO, a folder or a file of its own in and out under the name:
// the writer's own files never change, and what it says is so every time.
class TestSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void linkSwappedIn_data() { formats(); }
    void linkSwappedIn() { racedWrites(Swapped::Link); }
    void fifoSwappedIn_data() { formats(); }
    void fifoSwappedIn() { racedWrites(Swapped::Fifo); }
    void folderSwappedIn_data() { formats(); }
    void folderSwappedIn() { racedWrites(Swapped::Folder); }
    void othersFileSwappedIn_data() { formats(); }
    void othersFileSwappedIn() { racedWrites(Swapped::OthersFile); }

private:
    static void formats();
    void racedWrites(Swapped swapped);
    uid_t writer_ = 0;
    uid_t other_ = 0;
    QTemporaryDir home_{"/tmp/lanternfold-writer-XXXXXX"};
    // The programs, where the writer can run them whoever may reach the build tree.
    QTemporaryDir programs_{"/tmp/lanternfold-programs-XXXXXX"};
    QTemporaryDir shared_{"/tmp/lanternfold-shared-XXXXXX"};
};

void TestSharedFolder::initTestCase() {
    if (geteuid() != 0)
        QSKIP("two users of the machine: only root can run programs as them");
    writer_ = freeUid(64000);
    other_ = freeUid(writer_ + 1);
    QVERIFY(writer_ != 0 && other_ != 0);
    QVERIFY(home_.isValid() && shared_.isValid() && programs_.isValid());
    QCOMPARE(chmod(qPrintable(programs_.path()), 0755), 0);
    for (const QString program : {"lanternfold-sheet", "lanternfold-png.so"})
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/../" + program,
                            programs_.filePath(program)));
    QCOMPARE(chmod(qPrintable(shared_.path()), 01777), 0);
    QCOMPARE(chown(qPrintable(home_.path()), writer_, writer_), 0);
    QCOMPARE(chmod(qPrintable(home_.path()), 0755), 0);
    QFile own(home_.filePath("precious"));
    QVERIFY(own.open(QIODevice::WriteOnly) && own.write(precious.data(), precious.size()) > 0);
    own.close();
    QCOMPARE(chown(qPrintable(own.fileName()), writer_, writer_), 0);
}

void TestSharedFolder::formats() {
    QTest::addColumn<QString>("format");
    for (const QString format : {"pdf", "svg", "png"})
        QTest::newRow(qPrintable(format)) << format;
}

void TestSharedFolder::racedWrites(Swapped swapped) {
    QFETCH(QString, format);
    const QString target = shared_.filePath("sheet." + format);
    const QByteArray magic = format == "pdf" ? "%PDF-" : format == "svg" ? "<?xml" : "\x89PNG";
    const pid_t other = startOtherUser(other_, swapped, QFile::encodeName(target),
                                       QFile::encodeName(home_.filePath("precious")));
    QVERIFY(other > 0);
    auto stop = qScopeGuard([other] {
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    });
    const uid_t writer = writer_;
    int written = 0;
    int refused = 0;
    const int writes = swapped == Swapped::Link ? linkWritesPerRow : otherWritesPerRow;
    for (int i = 0; i < writes; ++i) {
        QProcess sheet;
        QProcessEnvironment env;
        env.insert("HOME", home_.path());
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("CUPS_SERVER", "/nonexistent/cups.sock");
        sheet.setProcessEnvironment(env);
        sheet.setChildProcessModifier([writer] {
            if (setgroups(0, nullptr) != 0 || setgid(writer) != 0 || setuid(writer) != 0)
                _exit(99);
        });
        sheet.start(programs_.filePath("lanternfold-sheet"), {"--output", target, "--paper", "a4"});
        QVERIFY2(sheet.waitForFinished(runMs), "the sheet command hung");
        const QString said =
            QString::fromUtf8(sheet.readAllStandardOutput() + sheet.readAllStandardError());
        QCOMPARE(contents(home_.filePath("precious")), precious.toByteArray());
        struct stat st {};
        if (sheet.exitCode() == 0) {
            // Written: the name holds the writer's own whole file, which the other user
            // cannot take away from the sticky folder.
            QVERIFY2(said.startsWith("Wrote "), qPrintable(said));
            QVERIFY2(lstat(qPrintable(target), &st) == 0 && S_ISREG(st.st_mode) &&
                         st.st_uid == writer_ && contents(target).startsWith(magic),
                     qPrintable("said \"" + said.trimmed() + "\" but the file is not the sheet"));
            QCOMPARE(unlink(qPrintable(target)), 0);
            ++written;
        } else {
            QVERIFY2(sheet.exitCode() == 1 && said.contains("Cannot create file " + target),
                     qPrintable(QString("status %1: %2").arg(sheet.exitCode()).arg(said)));
            ++refused;
        }
    }
    stop.dismiss();
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    if (unlink(qPrintable(target)) != 0)
        rmdir(qPrintable(target));
    // Nothing of the writer's is left behind in the shared folder.
    const QStringList left =
        QDir(shared_.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : left)
        QVERIFY2(!name.startsWith(".lanternfold-"), qPrintable("left behind: " + name));
    qInfo("%d written, %d refused", written, refused);
}

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_shared_folder.moc"
