#include "cupsjobfixture.h"
#include "failure.h"
#include "homefolder.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/cups/passwordprompt.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "printjob.h"
#include "printservice.h"
#include "seams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <cups/cups.h>
#include <sys/prctl.h>

namespace {

constexpr char account[] = "lanternfold-auth";
constexpr char rightPassword[] = "Cookie-Pass-1";
constexpr int crashAfterMs = 50;

QString folder() {
    return qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE") + "/auth";
}

QString port() {
    QFile file(folder() + "/port");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QString();
}

QString server() {
    return "127.0.0.1:" + port();
}

int pages() {
    return QDir(folder() + "/out").entryList({"*.pdf"}, QDir::Files).size();
}

// The jobs of the scheduler that are not yet done, asked as root over its own socket.
int activeJobs() {
    http_t* http = httpConnect2((folder() + "/cups.sock").toLocal8Bit().constData(), 0, nullptr,
                                AF_LOCAL, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http)
        return -1;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return count;
}

// The password dialog on screen that has not been answered yet, marked as answered now;
// null when there is none.
QDialog* unansweredPasswordDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != "PasswordDialog" ||
        dialog->property("answered").toBool())
        return nullptr;
    dialog->setProperty("answered", true);
    return dialog;
}

// Answers each password dialog with the next of answers (empty: Cancel), and notes how
// it was asked.
class DialogAnswers : public QObject {
public:
    explicit DialogAnswers(QStringList answers) : answers_(std::move(answers)) { startTimer(20); }
    int asked = 0;
    QString userShown; // in the first dialog
    bool hidden = true;
    bool dumpable = false; // whether a core could be dumped while any was asked

protected:
    void timerEvent(QTimerEvent*) override {
        QDialog* dialog = unansweredPasswordDialog();
        if (!dialog)
            return;
        ++asked;
        dumpable = dumpable || prctl(PR_GET_DUMPABLE) != 0;
        auto* user = dialog->findChild<QLineEdit*>("user");
        auto* password = dialog->findChild<QLineEdit*>("password");
        if (asked == 1)
            userShown = user->text();
        hidden = hidden && password->echoMode() == QLineEdit::Password;
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        user->setText(account);
        password->setText(answer);
        dialog->accept();
    }

private:
    QStringList answers_;
};

// Types the password into the first password dialog, key by key as a user would, and
// wipes the test's own copy of it: what stays in memory afterwards is the program's.
class TypedAnswer : public QObject {
public:
    TypedAnswer() { startTimer(20); }
    int asked = 0;

protected:
    void timerEvent(QTimerEvent*) override {
        QDialog* dialog = unansweredPasswordDialog();
        if (!dialog)
            return;
        if (++asked > 1) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>("user")->setText(account);
        QString typed = QString::fromLatin1(rightPassword);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("password"), typed);
        explicit_bzero(typed.data(), size_t(typed.size()) * sizeof(QChar));
        dialog->accept();
    }
};

QByteArray readCore(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test program's own core, made by gdb's gcore (which stops it for the while);
// empty where gcore cannot attach.
QByteArray coreOfThisProgram() {
    const QTemporaryDir folder;
    const QString prefix = folder.filePath("core");
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QProcess gcore;
    gcore.start("gcore", {"-o", prefix, pid});
    gcore.waitForFinished(120000);
    return readCore(prefix + "." + pid);
}

// The sheet command's core at its exit, after a job whose password it asked for on a
// terminal of script's, made by gdb holding it there; empty where gdb cannot.
QByteArray sheetCommandCoreAtExit() {
    const QTemporaryDir folder;
    const QString core = folder.filePath("core");
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server());
    env.insert("CUPS_USER", account);
    terminal.setProcessEnvironment(env);
    const QString sheet = QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
    terminal.start("script", {"-qec",
                              QString("gdb -q -batch -ex 'catch syscall exit_group' -ex run -ex "
                                      "'gcore %1' -ex kill --args %2")
                                  .arg(core, sheet),
                              "/dev/null"});
    QByteArray seen;
    if (!QTest::qWaitFor(
            [&] { return (seen += terminal.readAllStandardOutput()).contains("Password for "); },
            60000))
        return {};
    terminal.write(QByteArray(rightPassword) + "\n");
    terminal.waitForFinished(120000);
    return readCore(core);
}

// Where the password is in a core: in UTF-8 or Qt's UTF-16, alone or as the
// "user:password" that Basic authentication sends, or that encoded as it is sent.
QStringList passwordCopies(const QByteArray& core) {
    const QByteArray password(rightPassword);
    const QByteArray pair = QByteArray(account) + ':' + password;
    const QByteArray utf16(reinterpret_cast<const char*>(QString(rightPassword).utf16()),
                           password.size() * 2);
    const QList<QPair<QString, QByteArray>> forms{{"the password", password},
                                                  {"the password in UTF-16", utf16},
                                                  {"user:password", pair},
                                                  {"user:password in Base64", pair.toBase64()}};
    QStringList found;
    for (const auto& [form, copy] : forms)
        for (qsizetype at = core.indexOf(copy); at >= 0; at = core.indexOf(copy, at + 1))
            found << QString("%1 at byte %2 of the core").arg(form).arg(at);
    return found;
}

QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

} // namespace

// A print server that asks who prints (Basic authentication over an encrypted
// connection): the window asks in a dialog of its own, the sheet command on its terminal.
class TestPasswordCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowAsksInADialog_data();
    void windowAsksInADialog();
    void sheetCommandAsksOnItsTerminal();
    void crashRightAfterThePasswordLeavesNoCopy();
    void sheetCommandWithoutATerminal();
    void noPasswordLeftInMemory_data();
    void noPasswordLeftInMemory();

private:
    std::unique_ptr<CupsJobFixture> job_;
};

void TestPasswordCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    if (port().isEmpty()) {
        QFile why(qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE") + "/auth-unavailable");
        const QString reason = why.open(QIODevice::ReadOnly)
                                   ? QString::fromUtf8(why.readAll()).trimmed()
                                   : QString("it did not start");
        QSKIP(qPrintable("print service unavailable: no scheduler that asks for a password: " +
                         reason));
    }
    CreateTagKinds();
    WipeFreedMemory(); // as the programs' main does
}

void TestPasswordCups::init() {
    qputenv("CUPS_ENCRYPTION", "Required");
    cupsSetEncryption(HTTP_ENCRYPTION_REQUIRED);
    // Its home is also where libcups keeps the server's certificate.
    job_ = std::make_unique<CupsJobFixture>(server());
    job_->Seams().UsePasswordPrompt(AskPrintServicePassword);
    RespondWhilePrinting(Printer());
}

void TestPasswordCups::cleanup() {
    job_.reset();
    qunsetenv("CUPS_ENCRYPTION");
    cupsSetEncryption(HTTP_ENCRYPTION_IF_REQUESTED);
}

void TestPasswordCups::windowAsksInADialog_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("message");
    QTest::newRow("the right password") << QStringList{rightPassword} << 1 << QString();
    QTest::newRow("a wrong one, then the right one")
        << QStringList{"wrong", rightPassword} << 2 << QString();
    QTest::newRow("Cancel") << QStringList{} << 1
                            << "Printing cancelled: the print service asks for a password.";
}

void TestPasswordCups::windowAsksInADialog() {
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(QString, message);
    job_->Home().writeLog(previousLog);
    const int pagesBefore = pages();
    DialogAnswers dialogs(answers);

    QCOMPARE(runJob(), message);
    QCOMPARE(dialogs.asked, asked);
    QCOMPARE(dialogs.userShown, QString::fromUtf8(cupsUser()));
    QVERIFY(dialogs.hidden);
    // No core holds the password while it is typed and used; once the job is done, a
    // crash is dumped again.
    QVERIFY(!dialogs.dumpable);
    QCOMPARE(prctl(PR_GET_DUMPABLE), 1);
    const int expected = message.isEmpty() ? 1 : 0;
    QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pages(), pagesBefore + expected, 15000);
    if (message.isEmpty())
        QVERIFY(job_->Home().readLog().endsWith("Printing done.\r\n"));
    else
        QCOMPARE(job_->Home().readLog(), previousLog);
}

// From a terminal (a pseudo-terminal of script's), libcups asks there, as lp does.
void TestPasswordCups::sheetCommandAsksOnItsTerminal() {
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server());
    env.insert("CUPS_USER", account);
    terminal.setProcessEnvironment(env);
    const int pagesBefore = pages();
    terminal.start(
        "script",
        {"-qec", QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", "/dev/null"});
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT(
        (seen += terminal.readAllStandardOutput()).contains("Password for lanternfold-auth on "),
        30000);
    terminal.write(QByteArray(rightPassword) + "\n");
    QVERIFY(terminal.waitForFinished(60000));
    seen += terminal.readAllStandardOutput();
    QCOMPARE(terminal.exitCode(), 0);
    QVERIFY2(seen.contains("Printed 6 cookies (2 across, 3 down) on LanternfoldAuth"),
             seen.constData());
    QVERIFY2(!seen.contains(rightPassword), seen.constData());
    // The PDF appears while the printer's backend still writes it: done once the job is.
    QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pages(), pagesBefore + 1, 15000);
}

// The sheet command killed by a crash the moment after its password is typed, with cores
// unlimited: no core holds the password (none is written while it lives).
void TestPasswordCups::crashRightAfterThePasswordLeavesNoCopy() {
    // The crash leaves its job held at the service.
    const auto cancelLeftJob = qScopeGuard([] {
        QProcess cancel;
        QProcessEnvironment root = QProcessEnvironment::systemEnvironment();
        root.insert("CUPS_SERVER", folder() + "/cups.sock");
        cancel.setProcessEnvironment(root);
        cancel.start("cancel", {"-a", "-x"});
        cancel.waitForFinished(30000);
        QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    });
    const QTemporaryDir cores;
    QProcess terminal;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server());
    env.insert("CUPS_USER", account);
    terminal.setProcessEnvironment(env);
    terminal.setWorkingDirectory(cores.path());
    const QString sheet = QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
    terminal.start(
        "script",
        {"-qec", "sh -c 'ulimit -c unlimited; echo pid $$; exec " + sheet + "'", "/dev/null"});
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT(
        (seen += terminal.readAllStandardOutput()).contains("Password for lanternfold-auth on "),
        30000);
    const pid_t pid =
        QRegularExpression(R"(pid (\d+))").match(QString::fromUtf8(seen)).captured(1).toInt();
    QVERIFY(pid > 0);
    terminal.write(QByteArray(rightPassword) + "\n");
    QVERIFY(terminal.waitForBytesWritten(5000));
    // While libcups sends it: the moment a core held it before.
    QTest::qWait(crashAfterMs);
    kill(pid, SIGSEGV);
    QVERIFY(terminal.waitForFinished(60000));
    for (const QString& name : QDir(cores.path()).entryList(QDir::Files)) {
        const QStringList copies = passwordCopies(readCore(cores.filePath(name)));
        QVERIFY2(copies.isEmpty(), qPrintable(name + ": " + copies.join("; ")));
    }
}

// Started from a desktop menu there is no terminal: one clear line, no page.
void TestPasswordCups::sheetCommandWithoutATerminal() {
    QProcess sheet;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server());
    sheet.setProcessEnvironment(env);
    // Whatever an earlier test printed has finished, so that a job left now is this one's.
    QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    const int pagesBefore = pages();
    sheet.start("setsid", {"-w", QCoreApplication::applicationDirPath() + "/../lanternfold-sheet"});
    QVERIFY(sheet.waitForFinished(60000));
    QCOMPARE(sheet.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(sheet.readAllStandardError()),
             QString("lanternfold-sheet: The print service asks for a password, and there is no "
                     "terminal to ask for it on.\n"));
    QCOMPARE(activeJobs(), 0);
    QCOMPARE(pages(), pagesBefore);
}

void TestPasswordCups::noPasswordLeftInMemory_data() {
    QTest::addColumn<bool>("window");
    QTest::newRow("the window's dialog") << true;
    QTest::newRow("the sheet command's terminal prompt") << false;
}

// Once the job is done, neither the password nor the "user:password" that libcups sends
// is anywhere in the program's memory: a core dump made then does not hold it.
void TestPasswordCups::noPasswordLeftInMemory() {
    QFETCH(bool, window);
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer's heap is its own: the C library's wiping of freed memory is not "
          "in it, and its shadow memory makes a core of terabytes");
#endif
    if (QStandardPaths::findExecutable("gcore").isEmpty())
        QSKIP("gdb's gcore is not installed");
    // Whatever an earlier test printed has come out, so that the page counted is this one's.
    QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    const int pagesBefore = pages();
    QByteArray core;
    if (window) {
        const TypedAnswer typing;
        QCOMPARE(runJob(), QString());
        QCOMPARE(typing.asked, 1);
        core = coreOfThisProgram();
    } else {
        core = sheetCommandCoreAtExit();
    }
    if (core.isEmpty())
        QSKIP("gdb could not run or stop the program (no ptrace here)");
    QTRY_COMPARE_WITH_TIMEOUT(activeJobs(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pages(), pagesBefore + 1, 15000);
    QCOMPARE(passwordCopies(core), QStringList());
}

QTEST_MAIN(TestPasswordCups)
#include "tst_password_cups.moc"
