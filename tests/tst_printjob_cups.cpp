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
    try {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    } catch (const Exception& e) {
        return QString::fromStdString(e.Message());
    }
    return {};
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

// Share of dark pixels on the page, rendered by poppler at 50 dpi.
double inkShare(const QString& pdf) {
    const QString base = QDir::tempPath() + "/lanternfold-page";
    QProcess::execute("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, base});
    const QImage page(base + ".png");
    if (page.isNull())
        return -1;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 160;
    return double(dark) / (page.width() * page.height());
}

} // namespace

// Whole print jobs through the private scheduler and its PDF printer.
class TestPrintJobCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CreateTagKinds(); }
    void init();
    void cleanup();
    void oneJobOnePage();
    void refusedDocumentWritesNoLog();

private:
    std::unique_ptr<TestHome> home_;
};

void TestPrintJobCups::init() {
    REQUIRE_PRINT_SERVICE();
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
    const double ink = inkShare(pdf);
    QVERIFY2(ink > 0.005 && ink < 0.2, qPrintable(QString::number(ink)));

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
