/*
 * Prints whole sheets through a CUPS scheduler and judges them by what comes out: the PDF's page
 * size, where its ink lies, the state of the jobs and the log in the fixture's home folder. Tests
 * count the PDFs before printing and compare with the count afterwards, so they need no empty
 * output folder. Tests of trouble act on the service from callbacks that run in the middle of a
 * job, then check that the earlier log survives and often that the next print or the printer
 * itself is unaffected. Helpers turn points and inches into pixels at one rendering resolution.
 */
#include "cupsjobfixture.h"
#include "cupstestcase.h"
#include "failure.h"
#include "homefolder.h"
#include "platform/core/cups/cupshandover.h"
#include "platform/core/errors.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"
#include "shortlimits.h"

#include <QImage>
#include <QProcess>
#include <QtTest>
#include <cups/cups.h>

namespace {

// Two inputs agree here, 48 sixteenths of an inch and the text 3.000; the result is the failure's
// text, empty on success.
QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

int jobsOn(const char* printer) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, and CUPS_WHICHJOBS_ALL includes finished and cancelled
    // ones, so a job still counts after it has printed.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

// Returns standard output alone. A program that does not start, or says nothing within 30 seconds,
// gives an empty string, which then fails the caller's check.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// At this resolution a 3-inch cookie is 150 pixels wide, and a pixel is 1.44 points.
constexpr int renderDpi = 50;

// The page as poppler renders it; a null image when it cannot.
QImage renderPage(const QString& pdf, const QTemporaryDir& folder) {
    // pdftoppm adds ".png" to this name itself, and -singlefile keeps it from adding a page
    // number, so the result is page.png.
    const QString base = folder.filePath("page");
    if (QProcess::execute("pdftoppm", {"-r", QString::number(renderDpi), "-gray", "-png",
                                       "-singlefile", pdf, base}) != 0)
        return {};
    return QImage(base + ".png");
}

// A rectangle of points on a page, from its top-left corner, in pixels at renderDpi.
QRectF pixelsOf(const QRectF& points) {
    // 72 points make an inch: 10 points become about 6.9 pixels.
    const double scale = renderDpi / 72.0;
    return {points.x() * scale, points.y() * scale, points.width() * scale,
            points.height() * scale};
}

// right() and bottom() of a QRect name the last pixel inside it, so the text gives inclusive
// corners.
QString describe(const QRect& r) {
    return QString("%1,%2 to %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// Debian's PDF printer's PPD with another imageable area for Letter, and Letter its default.
QString ppdWithLetterArea(const QTemporaryDir& folder, const QString& area) {
    QFile original(print_service::pdfPrinterPpd);
    if (!original.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(original.readAll());
    // The group keeps the readable name after the slash, whatever it is, and the quoted numbers
    // alone are replaced.
    text.replace(QRegularExpression(R"(\*ImageableArea Letter/([^:]*): "[^"]*")"),
                 "*ImageableArea Letter/\\1: \"" + area + "\"");
    // The four defaults have to name the same size, or the queue would start with Letter's paper
    // and another size's area.
    for (const char* keyword : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
        text.replace(QRegularExpression(QString(R"(\*Default%1: \S+)").arg(keyword)),
                     QString("*Default%1: Letter").arg(keyword));
    const QString path = folder.filePath("margins.ppd");
    QFile ppd(path);
    if (!ppd.open(QIODevice::WriteOnly) || ppd.write(text.toLatin1()) < 0)
        return {};
    return path;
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

// A job held without end on the PDF printer, as a hand-over holds one; its number, 0 when
// lp made none.
int heldJob(const QString& title, const QString& user = {}) {
    QStringList arguments{"-d", print_service::printerName, "-H", "indefinite", "-t", title};
    if (!user.isEmpty())
        arguments << "-U" << user;
    const QString said = output("lp", arguments << "/etc/hostname");
    // lp answers with the queue's name, a hyphen and the number: an answer ending in -12 yields
    // 12.
    const QRegularExpressionMatch id =
        QRegularExpression(QString("request id is %1-(\\d+)").arg(print_service::printerName))
            .match(said);
    return id.hasMatch() ? id.captured(1).toInt() : 0;
}

ipp_jstate_t stateOf(int id) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    // No CUPS job state has the value 0, so 0 stands for a job that is not in the list and equals
    // none of the expected states.
    ipp_jstate_t state = ipp_jstate_t(0);
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == id)
            state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return state;
}

} // namespace

// Whole print jobs through the private scheduler and its PDF printer.
class TestPrintJobCups : public CupsTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneJobOnePage();
    void inkInsideTheImageableArea_data();
    void inkInsideTheImageableArea();
    void queuePaperFromTheSheetsCorner();
    void documentRefusedAfterTheJobWasCreated();
    void frozenServiceDuringTheHandOver();
    void callsWhileTheServiceIsAsked_data();
    void callsWhileTheServiceIsAsked();
    void refusedDocumentWritesNoLog();
    void jobsLeftHeldByAKilledRunAreCancelled();

private:
    std::unique_ptr<CupsJobFixture> job_;
};

void TestPrintJobCups::init() {
    job_ = std::make_unique<CupsJobFixture>();
}

void TestPrintJobCups::cleanup() {
    job_.reset();
}

void TestPrintJobCups::oneJobOnePage() {
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const int jobsBefore = jobsOn(print_service::printerName);

    QCOMPARE(runJob(), QString());
    QCOMPARE(jobsOn(print_service::printerName), jobsBefore + 1);
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QVERIFY(count > 0);
    // The last entry is taken for the job just made. Its title is copied into a QString before
    // cupsFreeJobs releases the array.
    const QString title = jobs[count - 1].title;
    cupsFreeJobs(count, jobs);
    QCOMPARE(title, QString("Lanternfold sheet (3.000 x 3.000 in)"));
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);

    const QString pdf = pdfs.last();
    const QString info = output("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    QVERIFY2(info.contains("(A4)"), qPrintable(info));
    // Two columns of three 3-inch cookies from the sheet's top-left corner, true to size.
    QTemporaryDir renders;
    const QImage page = renderPage(pdf, renders);
    QVERIFY(!page.isNull());
    // 595 points are 413.2 pixels and 842 are 584.7.
    QCOMPARE(page.size(), QSize(414, 585)); // A4 at 50 dpi, rounded up
    const QRect ink = inkBounds(page);
    // Two columns make 300 pixels across and three rows 450 down. The far edges get a pixel more
    // slack than the near ones.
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

    const QStringList lines = QString::fromUtf8(job_->Home().readLog()).split("\r\n");
    // The area is the whole sheet at 300 dpi: 595 points give 2479 dots and 842 give 3508, both
    // rounded down.
    QCOMPARE(lines.mid(0, 4), (QStringList{"LanternfoldPDF", "Standard",
                                           "Printable area is X =2479 Y =3508", "dpi =300"}));
    QCOMPARE(lines[6], QString("Cookie size in dots is W =900 L =900"));
    // Integer division: 2479 / 900 = 2 columns.
    QCOMPARE(lines.count("Finished drawing a column to printer."), 2479 / 900);

    // With this variable set, the PDF and its log are also kept in that folder for someone to look
    // at.
    const QString folder = qEnvironmentVariable("LANTERNFOLD_TEST_OUTPUT");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
        QFile::remove(folder + "/printed-sheet.pdf");
        QFile::copy(pdf, folder + "/printed-sheet.pdf");
        QFile log(folder + "/printed-sheet.log");
        if (log.open(QIODevice::WriteOnly))
            log.write(job_->Home().readLog() + "\n" + info.toUtf8());
    }
}

void TestPrintJobCups::inkInsideTheImageableArea_data() {
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestPrintJobCups::inkInsideTheImageableArea() {
    QFETCH(bool, landscape);
    // Unequal margins on every side: 10 pt left, 22 right, 20 bottom, 42 top.
    QTemporaryDir folder;
    const QString ppd = ppdWithLetterArea(folder, "10 20 590 750");
    QVERIFY(!ppd.isEmpty());
    QVERIFY(print_service::AddPdfPrinter("Margins", ppd));
    QVERIFY(print_service::SelectPrinter("Margins"));
    PrinterSettings settings;
    settings.orientation = landscape ? poLandscape : poPortrait;
    Printer().SetSettings(settings);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();

    QCOMPARE(runJob(), QString());
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);
    const QImage page = renderPage(pdfs.last(), folder);
    QVERIFY(!page.isNull());
    // 612 by 792 points at 50 dpi. In landscape too the sheet keeps this shape, so the drawing has
    // to be turned on it.
    QCOMPARE(page.size(), QSize(425, 550)); // Letter, portrait, as the printer feeds it
    const QRect ink = inkBounds(page);
    // A PPD measures upwards and the image downwards, so the vertical limits are taken from 792:
    // 750 becomes 42 and 20 becomes 772. In pixels the area runs from about 6.9 to 409.7 across
    // and 29.2 to 536.1 down.
    const QRectF area = pixelsOf(QRectF(QPointF(10, 792 - 750), QPointF(590, 792 - 20)));
    QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
             qPrintable(describe(ink) + " outside " + describe(area.toRect())));
    // The grid starts at a corner of the area: ink touches one vertical and one horizontal edge.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1.5; };
    // right() and bottom() are the last inked pixels, so 1 is added to reach the edge behind them.
    // Which corner the grid starts from may differ between the orientations, so either edge of
    // each pair will do.
    QVERIFY2((near(ink.left(), area.left()) || near(ink.right() + 1, area.right())) &&
                 (near(ink.top(), area.top()) || near(ink.bottom() + 1, area.bottom())),
             qPrintable(describe(ink) + " in " + describe(area.toRect())));
    print_service::Lpadmin({"-x", "Margins"});
}

void TestPrintJobCups::queuePaperFromTheSheetsCorner() {
    // RA4, 609 x 864 pt, lies within a few points of sizes that Qt knows.
    PrinterSettings settings;
    settings.paperKey = "RA4";
    Printer().SetSettings(settings);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    QCOMPARE(runJob(), QString());
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);
    const QString info = output("pdfinfo", {pdfs.last()});
    // The exact size shows that the paper was not swapped for a near neighbour.
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+609 x 864 pts")), qPrintable(info));
    const QStringList lines = QString::fromUtf8(job_->Home().readLog()).split("\r\n");
    // At 300 dpi, 609 points are 2537.5 dots, rounded down, and 864 are 3600. That holds 900 twice
    // across and four times down.
    QCOMPARE(lines[2], QString("Printable area is X =2537 Y =3600"));
    QCOMPARE(lines.count("Finished drawing a column to printer."), 2);

    QTemporaryDir renders;
    const QImage page = renderPage(pdfs.last(), renders);
    QVERIFY(!page.isNull());
    // Two columns of four 3-inch cookies from the sheet's top-left corner.
    const QRect ink = inkBounds(page);
    // Four rows are 600 pixels, the full height of the sheet, so an offset at the top would push
    // ink off the page.
    QVERIFY2(ink.left() <= 1 && ink.top() <= 1 && std::abs(ink.right() - 2 * 3 * renderDpi) <= 2 &&
                 std::abs(ink.bottom() - 4 * 3 * renderDpi) <= 2,
             qPrintable(describe(ink)));
}

void TestPrintJobCups::documentRefusedAfterTheJobWasCreated() {
    job_->Home().writeLog(previousLog);
    // The job is cancelled once it exists: the scheduler refuses its document.
    job_->Seams().UseStepHook([](CupsHandOver::Step step) {
        if (step == CupsHandOver::Step::JobCreated)
            print_service::CancelJobs(print_service::printerName);
    });
    const QString failure = runJob();
    // Removed before the checks, so that a failed one cannot leave the hook cancelling jobs.
    job_->Seams().UseStepHook({});
    QVERIFY2(failure.startsWith("The print service did not take the document: "),
             qPrintable(failure));
    // The refusal's words, not the answer to the clean-up that cancels the job afterwards
    // ("... is already canceled - can't cancel.").
    QVERIFY2(!failure.contains("can't cancel"), qPrintable(failure));
    QCOMPARE(job_->Home().readLog(), previousLog);
}

void TestPrintJobCups::frozenServiceDuringTheHandOver() {
    print_service::WaitForPdfs(0);
    job_->Home().writeLog(previousLog);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    job_->Seams().UseStepHook([](CupsHandOver::Step step) {
        // The service stops answering once the document has begun, when the job already exists and
        // has to be cleaned up later.
        if (step == CupsHandOver::Step::DocumentStarted)
            print_service::Freeze();
    });
    // The window's messages are handled while the hand-over waits.
    int handled = 0;
    // The comma counts the call and then returns true, which lets the job go on.
    Printer().SetOnAbortCheck([&] { return ++handled, true; });
    QElapsedTimer waited;
    waited.start();
    const QString failure = [] {
        // The short limits last as long as this object, so they cover this one print and not the
        // one after it.
        const ShortLimits limits;
        return runJob();
    }();
    const qint64 ms = waited.elapsed();
    job_->Seams().UseStepHook({});
    // The time is already taken, and the service must run again before a check can fail and
    // return, or the tests that follow would meet it frozen.
    QVERIFY(print_service::Thaw());
    const int limitMs = ShortLimits::handOverSeconds * 1000;
    QCOMPARE(failure, NoAnswerMessage(ShortLimits::handOverSeconds));
    // The job may give up a second early or up to ten seconds late, but it must neither fail at
    // once nor hang.
    QVERIFY2(ms >= limitMs - 1000 && ms < limitMs + 10000, qPrintable(QString::number(ms)));
    QVERIFY2(handled >= 50, qPrintable(QString::number(handled)));
    QCOMPARE(job_->Home().readLog(), previousLog);
    QVERIFY(!Printer().Printing());

    // The next Print prints, and the job given up is cancelled: one page arrives.
    QCOMPARE(runJob(), QString());
    QVERIFY(job_->Home().readLog().endsWith("Printing done.\r\n"));
    QCOMPARE(print_service::PdfsOnceIdle().size(), pdfsBefore + 1);
}

void TestPrintJobCups::callsWhileTheServiceIsAsked_data() {
    QTest::addColumn<std::function<void()>>("call");
    QTest::newRow("Print") << std::function<void()>([] {
        // Size and count texts differ from the outer job's, so the log would show it if this print
        // got through.
        PrintCookieSheet(8, 8, "Cookies Across = 9", "Cookies Down = 12", "0.500", "0.500", 0,
                         false);
    });
    QTest::newRow("the printer list") << std::function<void()>([] { Printer().Printers(); });
    QTest::newRow("another printer") << std::function<void()>([] { Printer().SetPrinterIndex(0); });
    QTest::newRow("other settings") << std::function<void()>([] {
        PrinterSettings twoCopies;
        twoCopies.copies = 2;
        Printer().SetSettings(twoCopies);
    });
    QTest::newRow("the metrics") << std::function<void()>(ReadPrinterMetrics);
    QTest::newRow("the papers") << std::function<void()>([] { Printer().Papers(); });
    QTest::newRow("the list again") << std::function<void()>([] { Printer().Refresh(); });
}

// Whatever the window lets run while a job asks the service finds the printer busy,
// and the job prints its page as if nothing had come between.
void TestPrintJobCups::callsWhileTheServiceIsAsked() {
    QFETCH(std::function<void()>, call);
    job_->Home().writeLog(previousLog);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    QString nested;
    bool called = false;
    Printer().SetWhileWaiting([&] {
        // Picks a wait in which the printer does not report a document yet: the job has to hold it
        // busy from its first question to the service. The flag is set before the call, so waits
        // inside the call do not repeat it.
        if (!called && !Printer().Printing()) {
            called = true;
            nested = FailureOf(call);
        }
    });
    QCOMPARE(runJob(), QString());
    QVERIFY(called);
    QCOMPARE(nested, QString("Printing in progress"));
    QVERIFY(job_->Home().readLog().contains("Cookie size in inches is W =3.000 L =3.000"));
    QCOMPARE(print_service::PdfsOnceIdle().size(), pdfsBefore + 1);
}

void TestPrintJobCups::refusedDocumentWritesNoLog() {
    // This test deletes its queue, so it adds one of its own and leaves the shared one alone.
    QVERIFY(print_service::AddPdfPrinter("Vanishing"));
    QVERIFY(print_service::SelectPrinter("Vanishing"));
    job_->Home().writeLog(previousLog);
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();

    // The queue goes while the document is being handed over.
    bool deleted = false;
    Printer().SetOnAbortCheck([&] {
        // Tried again at the next check if lpadmin failed, and not repeated once the queue is
        // gone.
        if (!deleted)
            deleted = print_service::Lpadmin({"-x", "Vanishing"});
        return true;
    });
    const QString failure = runJob();
    QVERIFY(deleted);
    QVERIFY2(failure.startsWith("The print service did not take the document: "),
             qPrintable(failure));
    QVERIFY2(failure.contains("does not exist"), qPrintable(failure));
    QCOMPARE(job_->Home().readLog(), previousLog);
    QVERIFY(!Printer().Printing());
    // The count is unchanged once the service is idle, so no page came out late either.
    QCOMPARE(print_service::PdfsOnceIdle().size(), pdfsBefore);
}

// A run killed while it handed a page over leaves its job held without end; the next run's
// page cancels it, and only it.
void TestPrintJobCups::jobsLeftHeldByAKilledRunAreCancelled() {
    // A job is left once it is older than two hand-overs can last: 6 s here.
    const ShortLimits limits(ShortLimits::readSeconds, 3);
    // Each job but the first differs from a leftover in one respect. The second is old enough, but
    // its title has no sheet size; the third has the right title and age, but another user.
    const int left = heldJob("Lanternfold sheet (2.500 x 3.000 in)");
    const int heldByHand = heldJob("Lanternfold sheet notes");
    const int othersLeft = heldJob("Lanternfold sheet (2.500 x 3.000 in)", "someone-else");
    QVERIFY(left != 0 && heldByHand != 0 && othersLeft != 0);
    QTest::qWait(6500);
    // Made after the wait, so its age alone spares it: it could be a page that another run is
    // handing over at this moment. The first three are past the 6 seconds by now.
    const int handedOverNow = heldJob("Lanternfold sheet (3.000 x 3.000 in)");
    QVERIFY(handedOverNow != 0);

    // The clean-up is part of an ordinary print, which must itself succeed.
    QCOMPARE(runJob(), QString());
    QCOMPARE(stateOf(left), IPP_JSTATE_CANCELED);
    QCOMPARE(stateOf(heldByHand), IPP_JSTATE_HELD);
    QCOMPARE(stateOf(othersLeft), IPP_JSTATE_HELD);
    QCOMPARE(stateOf(handedOverNow), IPP_JSTATE_HELD);
    // The three jobs still held would otherwise stay on the queue without end.
    QVERIFY(print_service::CancelJobs(print_service::printerName));
}

QTEST_MAIN(TestPrintJobCups)
#include "tst_printjob_cups.moc"
