/*
 * Feeds the print path with descriptions and answers that no working print server gives, and
 * checks that it stops with a precise message, sends no job and keeps the earlier log. Some tests
 * run the job in this process, against a queue on the test scheduler or a proxy before it; others
 * start the sheet command against a small server of their own. In-process tests first prepare the
 * queue, then write a known log and note how many Create-Job requests the access log holds, and
 * only then run the job. Comparing both afterwards shows that nothing was sent or overwritten.
 */
#include "delayproxy.h"
#include "failure.h"
#include "geometry.h"
#include "homefolder.h"
#include "ippresponder.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/jobsignals.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "printservice.h"
#include "prt.h"
#include "seams.h"
#include "shortlimits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Shared by the tests that make a queue and by cleanup, which removes it, so each row starts
// without the one before it.
constexpr char queue[] = "Hostile";

// Gives the failure's message, or an empty text if the job went through. The count texts are
// fixed, as these jobs are expected to fail before the counts matter.
QString runJob() {
    return FailureOf([] {
        PrintCookieSheet(48, 48, "Cookies Across = 2", "Cookies Down = 3", "3.000", "3.000", 0,
                         true);
    });
}

using Edits = QList<QPair<QByteArray, QByteArray>>; // a line of the PPD, and what replaces it

// These must match the PDF printer's description byte for byte; an edit whose text is not found is
// reported by selectCraftedQueue.
const QByteArray a4Dimension = "*PaperDimension A4/A4: \"595 842\"";
const QByteArray a4Area = "*ImageableArea A4/A4: \"0 0 595 842\"";
const QByteArray resolution300 = "HWResolution[300 300]";

// The PDF printer's description with edits, as the queue that the next job prints on.
QString selectCraftedQueue(const Edits& edits) {
    QFile original(print_service::pdfPrinterPpd);
    if (!original.open(QIODevice::ReadOnly))
        return "cannot read " + original.fileName();
    QByteArray ppd = original.readAll();
    // A missing line ends the attempt, since otherwise the row would test an unedited description.
    // The replacement applies to every occurrence of the text, not just the first.
    for (const auto& [line, replacement] : edits) {
        if (!ppd.contains(line))
            return "no line " + line;
        ppd.replace(line, replacement);
    }
    // Removed with its contents on return, so the crafted file exists just long enough for the
    // queue to be made from it.
    const QTemporaryDir folder;
    QFile crafted(folder.filePath("hostile.ppd"));
    if (!crafted.open(QIODevice::WriteOnly) || crafted.write(ppd) != ppd.size())
        return "cannot write " + crafted.fileName();
    // Closing writes out what QFile still buffers; lpadmin, a process of its own, could otherwise
    // read a shortened file.
    crafted.close();
    if (!print_service::AddPdfPrinter(queue, crafted.fileName()))
        return "lpadmin failed";
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    return print_service::SelectPrinter(queue) ? QString() : "cannot select " + QString(queue);
}

// A print server on a Unix socket of its own that answers every request with the same
// bytes, as a broken or hostile one would, and then closes the connection.
class BrokenService {
public:
    // The thread starts last and only if the socket listens, so a failed bind leaves none to join.
    // By then all members exist, dir_ first, because the socket's path comes from it.
    explicit BrokenService(QByteArray answer) : answer_(std::move(answer)) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(Socket());
        // The address was zeroed and one byte is left out of the copy, so the path ends in a null
        // even if it is cut.
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 8) == 0)
            thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag is set, the shutdown wakes the poll, the thread is joined, and
    // only then is the descriptor closed. Closing it earlier could leave the thread polling a
    // number that has been given to another file.
    ~BrokenService() {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }
    // The object owns a descriptor and a thread that holds this, so a copy would close the one
    // twice and could not share the other.
    BrokenService(const BrokenService&) = delete;
    BrokenService& operator=(const BrokenService&) = delete;

    QString Socket() const { return dir_.filePath("cups.sock"); }

private:
    void serve() {
        while (!stop_) {
            // The 100 ms limit bounds how long the loop can wait before it looks at stop_ again.
            // After the shutdown the accept fails and the loop ends by the flag.
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0)
                continue;
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // The whole request first: until the client has sent nothing for a moment.
            char buffer[4096];
            // Ends after 200 ms of silence, at the end of the stream or on an error. Closing with
            // request bytes unread could reset the connection before the client has read the
            // answer, and the test would then see a different failure.
            for (pollfd reading{client, POLLIN, 0};
                 poll(&reading, 1, 200) > 0 && read(client, buffer, sizeof buffer) > 0;)
                ;
            // With an empty answer the client just sees the connection close. The result of the
            // write is kept only to satisfy the compiler, since a client that has already gone is
            // no concern here.
            if (!answer_.isEmpty()) [[maybe_unused]]
                const ssize_t sent = write(client, answer_.constData(), size_t(answer_.size()));
            close(client);
        }
    }

    QTemporaryDir dir_;
    QByteArray answer_;
    int listener_ = -1;
    // Written by the destructor's thread and read by the server's, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The defaults stand for a command that did not start or did not end in time: -1 matches no status
// that the tests expect.
struct Run {
    int status = -1;
    QString out, err;
    bool logWritten = false;
};

// Each run gets an empty home folder, so a log found there can only come from that run.
Run sheetCommand(const QStringList& arguments, const QString& server) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server);
    const QTemporaryDir home;
    env.insert("HOME", home.path());
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", arguments);
    if (!process.waitForFinished(120000))
        return {};
    // The log is looked for while the result is built, before the temporary home is deleted at the
    // end of the function.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()),
            QDir(home.path()).exists("_~PrtCookies.Txt")};
}

} // namespace

// A print server's description of its queue is outside input: a paper, a printable area
// or a resolution that no printer has fails the read with what was impossible, before
// anything is drawn or sent, instead of printing nonsense or dividing by zero.
class TestHostileCups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CreateTagKinds(); }
    void init() { seams_ = std::make_unique<PrintSeams>(); }
    // Runs after each row, also after a failed one, so a queue does not reach the next test. Tests
    // that made no queue pass through here as well.
    void cleanup() {
        seams_.reset();
        if (print_service::UnavailableReason().isEmpty())
            print_service::Lpadmin({"-x", queue});
    }
    void impossibleMetrics_data();
    void impossibleMetrics();
    void hostileIppAnswers_data();
    void hostileIppAnswers();
    void brokenAnswers_data();
    void brokenAnswers();
    void descriptionWithoutEnd_data();
    void descriptionWithoutEnd();
    void descriptionTooCostlyToRead_data();
    void descriptionTooCostlyToRead();
    void signalWhileTheLargestSheetIsDrawn();

private:
    std::unique_ptr<PrintSeams> seams_;
};

void TestHostileCups::impossibleMetrics_data() {
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("message");
    // At 72 points to the inch this paper would be 2,386,092,500 dots wide, more than the
    // 2,147,483,647 an int can hold.
    QTest::newRow("a paper 60,000 points wide at 2,863,311 dpi (a division by zero's crash)")
        << Edits{{a4Dimension, "*PaperDimension A4/A4: \"60000 842\""},
                 {a4Area, "*ImageableArea A4/A4: \"0 0 60000 842\""},
                 {resolution300, "HWResolution[2863311 300]"}}
        << "The printer reports an impossible resolution: 2863311 x 300 dpi";
    QTest::newRow("a paper of negative size")
        << Edits{{a4Dimension, "*PaperDimension A4/A4: \"-595 -842\""},
                 {a4Area, "*ImageableArea A4/A4: \"-0 -0 -595 -842\""}}
        << "The printer reports an impossible paper: -595 x -842 points";
    QTest::newRow("a printable area ten times the paper")
        << Edits{{a4Area, "*ImageableArea A4/A4: \"0 0 6000 9000\""}}
        << "The printer reports an impossible printable area: 6000 x 9000 points";
    // The four numbers are left, bottom, right and top, so the width is 18 - 577 = -559 and the
    // height 806 - 36 = 770. One negative extent is enough for a refusal.
    QTest::newRow("a printable area whose left lies right of its right")
        << Edits{{a4Area, "*ImageableArea A4/A4: \"577 36 18 806\""}}
        << "The printer reports an impossible printable area: -559 x 770 points";
    QTest::newRow("an infinite paper") << Edits{{a4Dimension, "*PaperDimension A4/A4: \"inf 842\""}}
                                       << "The printer reports an impossible paper: inf x 842 "
                                          "points";
    // Comparisons with nan are false, so a check that only asks whether a size is too small or too
    // large would let it through.
    QTest::newRow("a paper of no number")
        << Edits{{a4Dimension, "*PaperDimension A4/A4: \"nan 842\""}}
        << "The printer reports an impossible paper: nan x 842 points";
    // The largest double is about 1.8e308, so this text reads as infinity, and the message shows
    // it as inf.
    QTest::newRow("a number past a double's range")
        << Edits{{a4Area, "*ImageableArea A4/A4: \"0 0 595 1e309\""}}
        << "The printer reports an impossible printable area: 595 x inf points";
    // The message repeats all eleven digits, so the number must not be narrowed to an int before
    // it is checked.
    QTest::newRow("a resolution past an int's range")
        << Edits{{resolution300, "HWResolution[99999999999 300]"}}
        << "The printer reports an impossible resolution: 99999999999 x 300 dpi";
    // Here the resolution's name carries a single number, which is expected to stand for both
    // axes.
    QTest::newRow("a resolution's name past an int's range")
        << Edits{{"*DefaultResolution: 300dpi", "*DefaultResolution: 99999999999dpi"}}
        << "The printer reports an impossible resolution: 99999999999 x 99999999999 dpi";
}

void TestHostileCups::impossibleMetrics() {
    REQUIRE_PRINT_SERVICE();
    QFETCH(Edits, edits);
    QFETCH(QString, message);
    QCOMPARE(selectCraftedQueue(edits), QString());
    const TestHome home;
    home.writeLog(previousLog);
    // The access log also holds earlier tests' requests, so the comparison is with a count taken
    // just before the job, not with zero.
    const int createsBefore = print_service::AccessLogCount("Create-Job");

    QCOMPARE(runJob(), message);
    QCOMPARE(home.readLog(), previousLog);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
    QCOMPARE(print_service::ActiveJobs(queue), 0);
}

namespace {

// A4 in hundredths of a millimetre with the margins given, as IPP's media-col, its
// database and its margins supported.
void addA4WithMargins(ipp_t* printer, int margin) {
    ipp_t* size = ippNew();
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 21000);
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", 29700);
    ipp_t* media = ippNew();
    ippAddCollection(media, IPP_TAG_ZERO, "media-size", size);
    for (const char* side :
         {"media-left-margin", "media-right-margin", "media-top-margin", "media-bottom-margin"}) {
        // Each margin goes both into the media collection and, as a supported value, onto the
        // printer, so the two places agree.
        ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, side, margin);
        ippAddInteger(printer, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                      (std::string(side) + "-supported").c_str(), margin);
    }
    ippAddCollection(printer, IPP_TAG_PRINTER, "media-col-default", media);
    ippAddCollection(printer, IPP_TAG_PRINTER, "media-col-database", media);
    // Adding a collection takes a reference to it, so these calls give up this function's own
    // references while the printer's attributes keep the collections alive.
    ippDelete(media);
    ippDelete(size);
}

enum class Answer { Margins300mm, ResolutionPastInt, NameWithEscapes };

} // namespace

// Lets the enum travel in a test's data column. It specialises a Qt template and so stands outside
// the unnamed namespace, ahead of the first use in a column.
Q_DECLARE_METATYPE(Answer)

void TestHostileCups::hostileIppAnswers_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // 300 mm off both sides of 210 x 297 mm leave -390 x -303 mm. At 72 points to 25.4 mm that is
    // -1105.51 x -858.898 points.
    QTest::newRow("margins of 300 mm on A4")
        << Answer::Margins300mm << QStringList{} << 1 << QString()
        << "lanternfold-sheet: The printer reports an impossible printable area: -1105.51 x "
           "-858.898 points.\n";
    QTest::newRow("a resolution past an int's range")
        << Answer::ResolutionPastInt << QStringList{} << 1 << QString()
        << "lanternfold-sheet: The printer reports an impossible resolution: 2147483647 x "
           "2147483647 dpi.\n";
    // Escape, bell, return and newline must come out as visible backslash texts, and the one real
    // line end is the command's own. The first "(default)" belongs to the name; the second is the
    // command's mark for the default printer.
    QTest::newRow("a printer's name that would drive the terminal")
        << Answer::NameWithEscapes << QStringList{"--list-printers"} << 0
        << "Q\\e]0;PWNED\\a\\e[2J\\e[31mRED\\r\\nFAKE (default) (default)\n"
        << QString();
}

// A server of the test's own that gives IPP answers no printer would: the command says
// what is impossible and sends no job, or shows the server's text as text.
void TestHostileCups::hostileIppAnswers() {
    QFETCH(Answer, answer);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The responder calls this to fill in the printer's attributes, and answer is captured by
    // value so that the callback does not depend on the test's locals.
    const IppResponder service([answer](ipp_t* printer) {
        switch (answer) {
        case Answer::Margins300mm:
            IppResponder::AddIdlePrinter(printer, queue);
            addA4WithMargins(printer, 30000);
            break;
        case Answer::ResolutionPastInt:
            IppResponder::AddIdlePrinter(printer, queue, false);
            addA4WithMargins(printer, 0);
            // IPP carries a resolution as signed 32-bit numbers, so this is the largest that an
            // answer can hold.
            ippAddResolution(printer, IPP_TAG_PRINTER, "printer-resolution-default",
                             IPP_RES_PER_INCH, 2147483647, 2147483647);
            break;
        case Answer::NameWithEscapes:
            IppResponder::AddIdlePrinter(printer,
                                         "Q\x1b]0;PWNED\a\x1b[2J\x1b[31mRED\r\nFAKE (default)");
            break;
        }
    });
    QCOMPARE(service.Failure(), QString());
    const Run run = sheetCommand(arguments, service.Socket());
    // The error text is compared first, because the first mismatch ends the test and the command's
    // own words explain more than a status.
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
    QVERIFY(!run.logWritten);
    // Read after the command has ended, so the list covers its whole run.
    const std::vector<ipp_op_t> asked = service.Operations();
    QVERIFY(std::find(asked.begin(), asked.end(), IPP_OP_CREATE_JOB) == asked.end());
}

void TestHostileCups::brokenAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    const QByteArray ipp = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
    QTest::newRow("closed at once") << QByteArray();
    // Nine bytes arrive where a thousand were promised. The length is passed explicitly because
    // the bytes contain zeros, and without it the array would end before the first of them.
    QTest::newRow("an answer cut short")
        << ipp + "Content-Length: 1000\r\n\r\n" +
               QByteArray("\x02\x00\x00\x00\x00\x00\x00\x01\x01", 9);
    // The promised length is met, so the HTTP answer is complete and just its content is wrong.
    QTest::newRow("no IPP in the answer")
        << ipp + "Content-Length: 20\r\n\r\n" + QByteArray(20, '\xff');
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n");
}

// A server that breaks off or sends what no print service would: the command says so in
// one line, never "Success." and never that there is no default printer.
void TestHostileCups::brokenAnswers() {
    QFETCH(QByteArray, answer);
    const BrokenService service(answer);
    const QString said =
        "lanternfold-sheet: the print service ended the connection without an answer.\n";
    // Listing printers and printing must give the same sentence. Both runs use one service, which
    // takes a new connection after each close.
    for (const QStringList& arguments : {QStringList{"--list-printers"}, QStringList{}}) {
        const Run run = sheetCommand(arguments, service.Socket());
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, said);
    }
}

void TestHostileCups::descriptionWithoutEnd_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    // The answer's kind is stored as an int, which needs no metatype declaration, and is turned
    // back into the enum when the test uses it.
    QTest::newRow("a body that never ends")
        << int(DelayProxy::Ppd::Endless)
        << QString("The print service's description of printer %1 is larger than 16 MiB")
               .arg(queue);
    QTest::newRow("a body that trickles in")
        << int(DelayProxy::Ppd::Trickling)
        << QString("The print service's description of printer %1 did not arrive within %2 "
                   "seconds")
               .arg(queue)
               .arg(ShortLimits::readSeconds);
}

// A queue's PPD that a server sends forever, or so slowly that it is never silent, ends
// the read within its limits: nothing drawn, no job, the earlier log kept.
void TestHostileCups::descriptionWithoutEnd() {
    REQUIRE_PRINT_SERVICE();
    QFETCH(int, answer);
    QFETCH(QString, message);
    QVERIFY(print_service::AddPdfPrinter(queue));
    DelayProxy proxy(print_service::Socket(print_service::WithPdfPrinter));
    QCOMPARE(proxy.Failure(), QString());
    proxy.AnswerPpd(DelayProxy::Ppd(answer));
    // Stays in force until the test returns, so the job below runs under the shortened limits that
    // the expected message names.
    const ShortLimits limits;
    print_service::UseSocket(proxy.Socket());
    // A new printer made after the switch of socket, so that its requests go through the proxy and
    // not over a connection opened earlier.
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
    const TestHome home;
    home.writeLog(previousLog);
    const int createsBefore = print_service::AccessLogCount("Create-Job");

    QVERIFY(print_service::SelectPrinter(queue));
    QCOMPARE(runJob(), message);
    QCOMPARE(home.readLog(), previousLog);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
}

// A description that libcups would parse for minutes (the time grows as the square of
// its sizes, options or entries) is refused before the parse, within the read limit. The
// scheduler serves it as it is written in its folder, where lpadmin would take as long
// to take it in.
void TestHostileCups::descriptionTooCostlyToRead_data() {
    QTest::addColumn<QString>("kind"); // what there is too much of
    QTest::addColumn<int>("count");
    QTest::newRow("100,000 paper sizes") << "paper sizes" << 100000;
    QTest::newRow("20,000 options") << "options" << 20000;
    QTest::newRow("80,000 options") << "options" << 80000;
    QTest::newRow("200,000 options") << "options" << 200000;
    // 16 MiB all told, under the download's bound: one option of 160,000 choices.
    QTest::newRow("one option of 16 MiB") << "choices" << 160000;
}

void TestHostileCups::descriptionTooCostlyToRead() {
    QFETCH(QString, kind);
    QFETCH(int, count);
    REQUIRE_PRINT_SERVICE();
    QVERIFY(print_service::AddPdfPrinter(queue));
    QFile original(print_service::pdfPrinterPpd);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray text = original.readAll();
    QByteArray extra;
    // The choices all belong to one option, so its opening and closing lines stand outside the
    // loop, whereas each of the many options brings its own pair.
    if (kind == "choices")
        extra += "*OpenUI *Big/Big: PickOne\n*DefaultBig: C0\n";
    for (int i = 0; i < count; ++i) {
        // The running number goes into each name, so all entries are distinct.
        const QByteArray n = QByteArray::number(i);
        if (kind == "paper sizes")
            extra += "*PageSize X" + n + ": \"<</PageSize[595 842]>>setpagedevice\"\n";
        else if (kind == "options")
            extra += "*OpenUI *O" + n + "/O: PickOne\n*DefaultO" + n + ": A\n*O" + n +
                     " A/A: \"\"\n*CloseUI: *O" + n + "\n";
        else
            extra += "*Big C" + n + "/A choice of the one large option, number " + n +
                     ", in words: \"<</X " + n + ">>setpagedevice\"\n";
    }
    if (kind == "choices")
        extra += "*CloseUI: *Big\n";
    // The shift binds tighter than the comparison, so the sum is held against 16 MiB. A larger
    // text could be refused for its size, and the limits on counts would go untested.
    QVERIFY(text.size() + extra.size() < 16 << 20);
    // Overwrites the description that adding the queue put in the scheduler's folder, which is why
    // the queue is made first.
    QFile served(qEnvironmentVariable("LANTERNFOLD_PRINT_SERVICE") + "/pdf/ppd/" + queue + ".ppd");
    QVERIFY(served.open(QIODevice::WriteOnly) && served.write(text + extra) > 0);
    // Has to come before the printer is selected, or the scheduler could serve a file whose last
    // bytes are still buffered here.
    served.close();
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter(queue));
    const TestHome home;
    home.writeLog(previousLog);
    const int createsBefore = print_service::AccessLogCount("Create-Job");

    QElapsedTimer timer;
    timer.start();
    const QString failure = runJob();
    // Taken right after the job, so the checks below do not count towards its time.
    const qint64 tookMs = timer.elapsed();
    const QString prefix =
        "The print service's description of printer " + QString(queue) + " lists ";
    // For the single large option this is the whole check of the message; the other two kinds are
    // also compared word for word below.
    QVERIFY2(failure.startsWith(prefix) && failure.contains(", more than "), qPrintable(failure));
    // The original description has sizes of its own, which count too. The leading line break and
    // the trailing space limit the match to lines that begin with exactly this keyword.
    if (kind == "paper sizes")
        QCOMPARE(failure, prefix + QString("%1 paper sizes, more than 4096")
                                       .arg(int(text.count("\n*PageSize ")) + count));
    if (kind == "options")
        QCOMPARE(
            failure,
            prefix +
                QString("%1 options, more than 4096").arg(int(text.count("\n*OpenUI ")) + count));
    // The read limit, and room for a busy machine: never the parse's minutes.
    constexpr qint64 readLimitMs = 10000;
    constexpr qint64 marginMs = 20000;
    QVERIFY2(tookMs < readLimitMs + marginMs, qPrintable(QString("%1 ms").arg(tookMs)));
    QCOMPARE(home.readLog(), previousLog);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
}

// The largest sheet that a printer may report (a 10 m square at 9,600 dpi, with
// half-inch cookies: 619,369 of them, a second and more to draw) ends after the column
// at hand once a signal arrives: nothing sent, the earlier log kept, the signal raised
// again once the job has let go.
void TestHostileCups::signalWhileTheLargestSheetIsDrawn() {
    REQUIRE_PRINT_SERVICE();
    QCOMPARE(selectCraftedQueue({{a4Dimension, "*PaperDimension A4/A4: \"28346 28346\""},
                                 {a4Area, "*ImageableArea A4/A4: \"0 0 28346 28346\""},
                                 {resolution300, "HWResolution[9600 9600]"}}),
             QString());
    const TestHome home;
    home.writeLog(previousLog);
    const int createsBefore = print_service::AccessLogCount("Create-Job");
    // A handler may write a variable of this type, and being static it can be reached from a
    // lambda without captures, as a plain function pointer requires.
    static volatile std::sig_atomic_t raisedAgain = 0;
    struct sigaction noting {};
    noting.sa_handler = [](int) { raisedAgain = 1; };
    struct sigaction before {};
    // Installed before the signals are held back, so that the signal raised again afterwards lands
    // in this handler and does not end the test program.
    sigaction(SIGTERM, &noting, &before);
    constexpr std::int16_t halfInch = 8; // sixteenths
    int columns = 0;
    const QString failure = FailureOf([&] {
        // The extents and page size below depend on the metrics, so these have to be read first.
        ReadPrinterMetrics();
        const CookieExtents dots = CookieDots(halfInch, halfInch);
        // 28346 points at 9600 dpi are 3,779,466 dots, and half an inch is 4800, which gives 787
        // columns. A mismatch leaves just this lambda, not the test.
        QCOMPARE(CookieCounts(dots.W, dots.L).acrossCount, 787);
        const SignalsHeldBack held;
        PrintSheetPage(Printer(), {dots, PrtPageDots(), true}, [&columns] {
            // Raised at the first column's end, while the signal is held back, so the drawing has
            // to notice it by itself. Counting on shows whether it went further.
            if (++columns == 1)
                std::raise(SIGTERM);
        });
    });
    // Restored before the comparisons, because a failed one returns at once and would leave the
    // handler in place for the rest of the program.
    sigaction(SIGTERM, &before, nullptr);

    QCOMPARE(failure, QString("Printing aborted"));
    QCOMPARE(columns, 1);
    // The exception has already destroyed held on its way out of the lambda, so the repeated
    // signal has arrived by now.
    QVERIFY(raisedAgain);
    QCOMPARE(home.readLog(), previousLog);
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
}

// Creates an application object, which the path to the sheet command is derived from.
QTEST_MAIN(TestHostileCups)
#include "tst_hostile_cups.moc"
