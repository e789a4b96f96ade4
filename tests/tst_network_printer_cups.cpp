#include "fc1.h"
#include "homefolder.h"
#include "platform/core/cups/passwordprompt.h"
#include "platform/widgets/dialogs.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "sheetrun.h"
#include "windowseams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

constexpr char account[] = "lanternfold-auth";
constexpr char rightPassword[] = "Cookie-Pass-1";
constexpr int readLimitSeconds = 3;
// Beyond the read limit and twice what listing the printers takes on this machine now
// (the program's start, the scheduler's answer and DNS-SD's): what is left of the work.
constexpr int marginMs = 2000;
constexpr int waitMs = 120000;

QString driverless() {
    return qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE") + "/driverless";
}

QString firstLine(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed()
                                          : QString();
}

QString hostilePrinter(const QString& kind) {
    return firstLine(driverless() + "/hostile/" + kind);
}

QString passwordUnavailable() {
    return firstLine(driverless() + "/password-unavailable");
}

QString passwordPrinter() {
    return firstLine(driverless() + "/password/name");
}

int received() {
    // Each document as PWG raster, beside its print command's empty output.
    return int(QDir(driverless() + "/password/received").entryList({"*.pwg"}, QDir::Files).size());
}

// The printer's own time to ask for a password is the read limit: only the printers
// that answer badly get a short one.
enum class Limit { Standard, Short };

QProcessEnvironment sheetEnvironment(const QString& home, Limit limit = Limit::Standard) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("CUPS_SERVER", print_service::Socket(print_service::WithPdfPrinter));
    env.insert("CUPS_USER", account);
    if (limit == Limit::Short)
        env.insert("LANTERNFOLD_READ_LIMIT_SECONDS", QString::number(readLimitSeconds));
    return env;
}

// Answers each password dialog with the next of answers (empty: Cancel).
class DialogAnswers : public QObject {
public:
    explicit DialogAnswers(QStringList answers) : answers_(std::move(answers)) { startTimer(20); }
    int asked = 0;
    QString prompt; // the first dialog's

protected:
    void timerEvent(QTimerEvent*) override {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "PasswordDialog" ||
            dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        if (++asked == 1)
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                prompt += label->text();
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>("user")->setText(account);
        dialog->findChild<QLineEdit*>("password")->setText(answer);
        dialog->accept();
    }

private:
    QStringList answers_;
};

} // namespace

// Printers on the network that the service has no queue for, as DNS-SD announces them:
// some answer badly (endlessly, hugely, cut off, not at all, not in IPP, or nothing
// listens), one asks for a password. Each ends within the read limit with what went
// wrong, or prints once the password is given to its job.
class TestNetworkPrinterCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void badAnswersEndWithinTheLimit_data();
    void badAnswersEndWithinTheLimit();
    void noAnswersEndWithinTheLimit_data();
    void noAnswersEndWithinTheLimit();
    void passwordOnTheTerminal_data();
    void passwordOnTheTerminal();
    void passwordWithoutATerminal();
    void passwordInTheWindow_data();
    void passwordInTheWindow();

private:
    std::unique_ptr<TestHome> home_;
};

void TestNetworkPrinterCups::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    const QString reason = print_service::DriverlessUnavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable("no network printers: " + reason));
    const QString hostile = firstLine(driverless() + "/hostile/unavailable");
    if (!hostile.isEmpty())
        QSKIP(qPrintable("no network printers that answer badly: " + hostile));
    print_service::UseDriverlessBus();
    print_service::Use(print_service::WithPdfPrinter);
    CreateTagKinds();
}

void TestNetworkPrinterCups::init() {
    home_ = std::make_unique<TestHome>();
}

void TestNetworkPrinterCups::cleanup() {
    home_.reset();
    SetPasswordPrompt({});
}

namespace {
void answerColumns() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
}
const QString late = "The printer %1 did not describe itself within 3 seconds.";
} // namespace

// Two tables, which ctest runs side by side: answers that go wrong, and none that can be
// used.
void TestNetworkPrinterCups::badAnswersEndWithinTheLimit_data() {
    answerColumns();
    QTest::newRow("an endless answer") << "trickle" << QStringList{} << late;
    QTest::newRow("a 64 MiB answer") << "huge" << QStringList{} << late;
    QTest::newRow("half an answer") << "cutoff" << QStringList{} << late;
}

void TestNetworkPrinterCups::noAnswersEndWithinTheLimit_data() {
    answerColumns();
    QTest::newRow("no answer") << "silent" << QStringList{} << late;
    QTest::newRow("not IPP, papers listed") << "garbage" << QStringList{"--list-papers"} << late;
    QTest::newRow("nothing listening") << "gone" << QStringList{} << late;
}

void TestNetworkPrinterCups::noAnswersEndWithinTheLimit() {
    badAnswersEndWithinTheLimit();
}

// Made anew, and again while the scheduler still holds the queue it began.
void TestNetworkPrinterCups::badAnswersEndWithinTheLimit() {
    QFETCH(QString, kind);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString name = hostilePrinter(kind);
    QVERIFY(!name.isEmpty());
    // Again, the scheduler may still be making the queue it began, have given it up or
    // hold it stopped, without a description.
    const QString again = arguments.isEmpty() ? "gave no description that can be used"
                                              : "names no papers to choose from";
    for (const int attempt : {0, 1}) {
        QProcess sheet;
        sheet.setProcessEnvironment(sheetEnvironment(home_->path(), Limit::Short));
        QElapsedTimer clock;
        clock.start();
        sheet.start(SheetCommand(), {"--list-printers"});
        QVERIFY(sheet.waitForFinished(waitMs));
        const qint64 listingMs = clock.restart();
        sheet.start(SheetCommand(), QStringList{"--printer", name} + arguments);
        QVERIFY(sheet.waitForFinished(waitMs));
        const qint64 elapsedMs = clock.elapsed();
        const QString said = QString::fromUtf8(sheet.readAllStandardError()).trimmed();
        QCOMPARE(sheet.exitCode(), 1);
        if (attempt == 0 || said != "lanternfold-sheet: " + message.arg(name))
            QCOMPARE(said,
                     "lanternfold-sheet: " +
                         (attempt == 0 ? message : "The printer %1 " + again + ".").arg(name));
        QVERIFY2(
            elapsedMs < readLimitSeconds * 1000 + 2 * listingMs + marginMs,
            qPrintable(QString("%1 ms, listing the printers %2 ms").arg(elapsedMs).arg(listingMs)));
    }
    QVERIFY(!QFile::exists(home_->logPath()));
}

void TestNetworkPrinterCups::passwordOnTheTerminal_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("the right password") << QStringList{rightPassword} << 0 << "Printed 2 cookies";
    QTest::newRow("a wrong one, then the right one")
        << QStringList{"wrong", rightPassword} << 0 << "Printed 2 cookies";
    QTest::newRow("none") << QStringList{""} << 1
                          << "asks for a password, which was not given; the job was cancelled.";
}

// From a terminal (a pseudo-terminal of script's) the password is asked there, for the
// printer, and given to the job it holds; asked again where the printer refuses it.
void TestNetworkPrinterCups::passwordOnTheTerminal() {
    QFETCH(QStringList, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const QString printer = passwordPrinter();
    if (printer.isEmpty())
        QSKIP(qPrintable("no printer that asks for a password: " + passwordUnavailable()));
    const int before = received();
    QProcess terminal;
    terminal.setProcessEnvironment(sheetEnvironment(home_->path()));
    terminal.start("script", {"-qec", SheetCommand() + " --printer " + printer, "/dev/null"});
    QByteArray seen;
    const QByteArray prompt = "Password for lanternfold-auth on the printer " + printer.toUtf8();
    for (int i = 0; i < typed.size(); ++i) {
        QTRY_VERIFY2_WITH_TIMEOUT((seen += terminal.readAllStandardOutput()).count(prompt) > i,
                                  seen.constData(), waitMs);
        terminal.write(typed[i].toUtf8() + "\n");
    }
    QVERIFY(terminal.waitForFinished(waitMs));
    seen += terminal.readAllStandardOutput();
    QCOMPARE(terminal.exitCode(), exitCode);
    QVERIFY2(seen.contains(said.toUtf8()), seen.constData());
    QCOMPARE(seen.count(prompt), typed.size());
    QVERIFY2(!seen.contains(rightPassword), seen.constData());
    QTRY_COMPARE_WITH_TIMEOUT(print_service::ActiveJobs({}), 0, 15000);
    QCOMPARE(received(), before + (exitCode == 0 ? 1 : 0));
}

// Started from a desktop menu there is no terminal: the job is cancelled, not left held.
void TestNetworkPrinterCups::passwordWithoutATerminal() {
    const QString printer = passwordPrinter();
    if (printer.isEmpty())
        QSKIP(qPrintable("no printer that asks for a password: " + passwordUnavailable()));
    const int before = received();
    QProcess sheet;
    sheet.setProcessEnvironment(sheetEnvironment(home_->path()));
    sheet.start("setsid", {"-w", SheetCommand(), "--printer", printer});
    QVERIFY(sheet.waitForFinished(waitMs));
    QCOMPARE(sheet.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(sheet.readAllStandardError()),
             "lanternfold-sheet: The printer " + printer +
                 " asks for a password, and there is no terminal to ask for it on; the job "
                 "was cancelled.\n");
    QCOMPARE(print_service::ActiveJobs({}), 0);
    QCOMPARE(received(), before);
}

void TestNetworkPrinterCups::passwordInTheWindow_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("error");
    QTest::newRow("the right password") << QStringList{rightPassword} << QString();
    QTest::newRow("Cancel") << QStringList{}
                            << "asks for a password, which was not given; the job was cancelled.";
}

// The window asks in its own dialog, naming the printer, and prints once it has the
// password; Cancel cancels the job.
void TestNetworkPrinterCups::passwordInTheWindow() {
    QFETCH(QStringList, answers);
    QFETCH(QString, error);
    const QString printer = passwordPrinter();
    if (printer.isEmpty())
        QSKIP(qPrintable("no printer that asks for a password: " + passwordUnavailable()));
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY2(print_service::SelectPrinter(printer.toStdString()), "the printer is not listed");
    WindowSeams seams;
    seams.UsePasswordPrompt(AskPrintServicePassword);
    QStringList errors;
    seams.UseErrorBox(
        [&errors](const std::string& text, const std::string&) { errors << text.c_str(); });
    TForm1 form;
    form.show();
    const int before = received();
    DialogAnswers dialogs(answers);
    form.PrintButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(home_->readLog().endsWith("Printing done.\r\n") || !errors.isEmpty(),
                             waitMs);
    QCOMPARE(dialogs.asked, 1);
    QVERIFY2(dialogs.prompt.contains(printer), qPrintable(dialogs.prompt));
    if (error.isEmpty())
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join("; ")));
    else
        QVERIFY2(errors.size() == 1 && errors.first().contains(error),
                 qPrintable(errors.join("; ")));
    QTRY_COMPARE_WITH_TIMEOUT(print_service::ActiveJobs({}), 0, 15000);
    QCOMPARE(received(), before + (error.isEmpty() ? 1 : 0));
}

QTEST_MAIN(TestNetworkPrinterCups)
#include "tst_network_printer_cups.moc"
