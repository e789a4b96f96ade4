#include "failure.h"
#include "homefolder.h"
#include "platform/cupsbackend.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "printjob.h"
#include "printservice.h"

#include <QImage>
#include <QProcess>
#include <QtTest>
#include <cups/cups.h>

namespace {

QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

int jobsOn(const char* printer) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

constexpr int renderDpi = 50;

// The page as poppler renders it.
QImage renderPage(const QString& pdf) {
    const QString base = QDir::tempPath() + "/lanternfold-page";
    QProcess::execute(
        "pdftoppm", {"-r", QString::number(renderDpi), "-gray", "-png", "-singlefile", pdf, base});
    return QImage(base + ".png");
}

// Where the ink lies on a rendered page.
QRect inkBounds(const QImage& page) {
    QRect bounds;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// Whole print jobs through the private scheduler and its PDF printer.
class TestPrintJobCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        REQUIRE_PRINT_SERVICE();
        CreateTagKinds();
    }
    void init();
    void cleanup();
    void oneJobOnePage();
    void refusedDocumentWritesNoLog();

private:
    std::unique_ptr<TestHome> home_;
};

void TestPrintJobCups::init() {
    print_service::Use(print_service::WithPdfPrinter);
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
    home_ = std::make_unique<TestHome>();
}

void TestPrintJobCups::cleanup() {
    SetPrinter(nullptr);
    home_.reset();
}

void TestPrintJobCups::oneJobOnePage() {
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const int jobsBefore = jobsOn(print_service::printerName);

    QCOMPARE(runJob(), QString());
    QCOMPARE(jobsOn(print_service::printerName), jobsBefore + 1);
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);

    const QString pdf = pdfs.last();
    const QString info = output("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    QVERIFY2(info.contains("(A4)"), qPrintable(info));
    // Two columns of three 3-inch cookies from the sheet's top-left corner, true to size.
    const QImage page = renderPage(pdf);
    QCOMPARE(page.size(), QSize(414, 585)); // A4 at 50 dpi, rounded up
    const QRect ink = inkBounds(page);
    const QRect cookies(0, 0, 2 * 3 * renderDpi, 3 * 3 * renderDpi);
    QVERIFY2(std::abs(ink.left() - cookies.left()) <= 1 &&
                 std::abs(ink.top() - cookies.top()) <= 1 &&
                 std::abs(ink.right() - cookies.right()) <= 2 &&
                 std::abs(ink.bottom() - cookies.bottom()) <= 2,
             qPrintable(QString("ink from %1,%2 to %3,%4")
                            .arg(ink.left())
                            .arg(ink.top())
                            .arg(ink.right())
                            .arg(ink.bottom())));

    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines.mid(0, 4), (QStringList{"LanternfoldPDF", "Standard",
                                           "Printable area is X =2479 Y =3508", "dpi =300"}));
    QCOMPARE(lines[6], QString("Cookie size in dots is W =900 L =900"));
    QCOMPARE(lines.count("Finished drawing a column to printer."), 2479 / 900);

    const QString folder = qEnvironmentVariable("LANTERNFOLD_TEST_OUTPUT");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile::remove(folder + "/printed-sheet.pdf");
        QFile::copy(pdf, folder + "/printed-sheet.pdf");
        QFile log(folder + "/printed-sheet.log");
        if (log.open(QIODevice::WriteOnly))
            log.write(home_->readLog() + "\n" + info.toUtf8());
    }
}

void TestPrintJobCups::refusedDocumentWritesNoLog() {
    QVERIFY(print_service::AddPdfPrinter("Vanishing"));
    const std::vector<std::string>& printers = Printer().Printers();
    const auto vanishing = std::find(printers.begin(), printers.end(), "Vanishing");
    QVERIFY(vanishing != printers.end());
    Printer().SetPrinterIndex(int(vanishing - printers.begin()));
    const QByteArray previous = "the previous job's log\r\n";
    home_->writeLog(previous);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();

    // The queue goes while the document is being handed over.
    bool deleted = false;
    Printer().SetOnAbortCheck([&] {
        if (!deleted)
            deleted = print_service::Lpadmin({"-x", "Vanishing"});
        return true;
    });
    const QString failure = runJob();
    QVERIFY(deleted);
    QVERIFY2(failure.startsWith("The print service did not take the document: "),
             qPrintable(failure));
    QVERIFY2(failure.contains("does not exist"), qPrintable(failure));
    QCOMPARE(home_->readLog(), previous);
    QVERIFY(!Printer().Printing());
    QCOMPARE(print_service::WaitForPdfs(pdfsBefore + 1, 3000).size(), pdfsBefore);
}

QTEST_MAIN(TestPrintJobCups)
#include "tst_printjob_cups.moc"
