#include "fc1.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "platform/core/processpolicy.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "printservice.h"
#include "windowseams.h"

#include <QtTest>
#include <cstdio>

namespace {

// The process's resident memory, in KiB.
long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next modal window, from within its own loop, with key.
void answerNext(Qt::Key key) {
    QTimer::singleShot(0, [key] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, key);
    });
}

// AddressSanitizer keeps freed memory aside for a while: resident memory then grows
// with every allocation and tells nothing of leaks, which its own leak check finds.
#ifdef __SANITIZE_ADDRESS__
#define skipMemoryUnderSanitizer() QSKIP("resident memory under AddressSanitizer")
#else
#define skipMemoryUnderSanitizer() (void)0
#endif

// A leak of 10 KiB a job, or of 2.5 KiB an opening, passes the limits; the resident
// size of a sound run drifts by under 300 KiB over 200 jobs and 10 KiB over 200 openings.
constexpr int jobs = 100;
constexpr int openings = 100;
constexpr int warmUp = 10;
constexpr long driftLimitKiB = 1024;

} // namespace

// Many jobs and dialog openings in one run of the window over the real print service:
// every log whole, every page at the service, and memory that does not grow.
class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void manyJobs();
    void manyDialogOpenings_data();
    void manyDialogOpenings();

private:
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<WindowSeams> seams_;
    std::unique_ptr<TForm1> form_;
};

void TestSoak::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    // The memory as the window's own process keeps it: one heap for all its threads.
    SetProcessPolicy();
    CreateTagKinds();
}

void TestSoak::init() {
    seams_ = std::make_unique<WindowSeams>();
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    RespondWhilePrinting(Printer());
    home_ = std::make_unique<TestHome>();
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestSoak::cleanup() {
    print_service::CancelJobs(print_service::printerName);
    print_service::StartQueue(print_service::printerName);
    form_.reset();
    seams_.reset();
    home_.reset();
}

// The queue is stopped, so the scheduler keeps every page it accepted as it was handed
// over: the pages are checked there, byte for byte, without a conversion each by the
// PDF printer (two Ghostscript runs a page).
void TestSoak::manyJobs() {
    using print_service::printerName;
    print_service::WaitForPdfs(0);
    QVERIFY(print_service::StopQueue(printerName));
    const int documentsBefore = print_service::SpooledDocuments().size();
    QByteArray firstLog;
    long afterWarmUp = 0;
    for (int job = 1; job <= jobs; ++job) {
        QFile::remove(home_->logPath());
        QTest::mouseClick(form_->PrintButton, Qt::LeftButton);
        const QByteArray log = home_->readLog();
        if (job == 1) {
            QVERIFY2(log.startsWith("LanternfoldPDF\r\nStandard\r\n") &&
                         log.endsWith("Printing done.\r\n"),
                     log.constData());
            firstLog = log;
        }
        QVERIFY2(log == firstLog, qPrintable(QString("job %1: %2").arg(job).arg(log)));
        QTest::mouseClick(form_->ContinueButton, Qt::LeftButton);
        if (job == warmUp)
            afterWarmUp = residentKiB();
    }
    const long afterAll = residentKiB();
    std::fprintf(stderr, "soak: resident %ld KiB after job %d, %ld KiB after job %d\n", afterWarmUp,
                 warmUp, afterAll, jobs);
    QVERIFY2(home_->strayFiles().isEmpty(), qPrintable(home_->strayFiles().join(", ")));
    QCOMPARE(print_service::ActiveJobs(printerName), jobs);
    const QStringList documents = print_service::SpooledDocuments().mid(documentsBefore);
    QCOMPARE(documents.size(), jobs);
    const QByteArray first = contents(documents.first());
    QVERIFY(first.startsWith("%PDF-") && first.trimmed().endsWith("%%EOF"));
    for (const QString& document : documents)
        QVERIFY2(contents(document) == first, qPrintable(document));
    QVERIFY(print_service::CancelJobs(printerName)); // the next tests count from none
    QTRY_COMPARE(print_service::ActiveJobs(printerName), 0);
    skipMemoryUnderSanitizer();
    QVERIFY2(afterAll - afterWarmUp <= driftLimitKiB,
             qPrintable(QString("%1 -> %2 KiB").arg(afterWarmUp).arg(afterAll)));
}

void TestSoak::manyDialogOpenings_data() {
    QTest::addColumn<bool>("printerSetup");
    QTest::newRow("Printer Setup") << true;
    QTest::newRow("colour") << false;
}

void TestSoak::manyDialogOpenings() {
    QFETCH(bool, printerSetup);
    QAbstractButton* button =
        printerSetup ? form_->PrinterSetupButton : form_->SelectPrintColorButton;
    long afterWarmUp = 0;
    for (int opening = 1; opening <= openings; ++opening) {
        answerNext(opening % 2 ? Qt::Key_Escape : Qt::Key_Return);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!QApplication::activeModalWidget());
        if (opening == warmUp)
            afterWarmUp = residentKiB();
    }
    const long afterAll = residentKiB();
    std::fprintf(stderr, "soak: %s, resident %ld KiB after opening %d, %ld KiB after %d\n",
                 QTest::currentDataTag(), afterWarmUp, warmUp, afterAll, openings);
    skipMemoryUnderSanitizer();
    QVERIFY2(afterAll - afterWarmUp <= driftLimitKiB / 4,
             qPrintable(QString("%1 -> %2 KiB").arg(afterWarmUp).arg(afterAll)));
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
