#include "homefolder.h"
#include "printservice.h"
#include "sheetrun.h"

#include <QProcess>
#include <QtTest>
#include <cups/cups.h>

// The sheet command, run as a user runs it: what it takes, and what it prints.
class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void numbersAsTheLocaleWritesThem_data();
    void numbersAsTheLocaleWritesThem();
    void options();
    void printsWithTheWindowsLog_data();
    void printsWithTheWindowsLog();
    void forScripts();
    void printedWithoutItsLog();
    void printsOnThePrintersPaper();
    void listsTheUsersInstances_data();
    void listsTheUsersInstances();
};

void TestSheet::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // a pattern for standard output or standard error
    QTest::newRow("version") << QStringList{"--version"} << 0 << "^lanternfold-sheet 1\\.0\\n$";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "-w, --width <inches>";
    // Qt's own options too, and no sheet printed.
    // The program's name in the Usage line, never the path it was started by, and none
    // of Qt's developer options.
    QTest::newRow("usage") << QStringList{"--help"} << 0
                           << "^Usage: lanternfold-sheet \\[options\\]\n";
    QTest::newRow("help-all") << QStringList{"--help-all"} << 0
                              << "^(?![\\s\\S]*qmljsdebugger)Usage: lanternfold-sheet ";
    QTest::newRow("abbreviations") << QStringList{"--len", "3.5", "--wid=2", "--out", "x.txt"} << 2
                                   << "--output x.txt: not a .pdf, .svg or .png file";
    QTest::newRow("an ambiguous abbreviation")
        << QStringList{"--co", "2"} << 2
        << "^lanternfold-sheet: option '--co' is ambiguous; possibilities: '--color' '--copies'\n";
    QTest::newRow("a value that looks like an option")
        << QStringList{"--output", "--wid.txt"} << 2 << "--output --wid.txt: not a \\.pdf";
    QTest::newRow("leading zeros") << QStringList{"--width", "00003.5", "--output", "x.txt"} << 2
                                   << "--output x.txt: not a .pdf, .svg or .png file";
    QTest::newRow("off the grid")
        << QStringList{"--width", "3.1"} << 2
        << "^lanternfold-sheet: --width 3.1: not a whole number of sixteenths of an inch; "
           "the nearest are 3.0625 and 3.125\\n";
    QTest::newRow("too small") << QStringList{"--length", ".4"} << 2
                               << "--length .4: out of range, from .5 to 8 inches";
    QTest::newRow("too large") << QStringList{"--width", "8.0625"} << 2
                               << "--width 8.0625: out of range, from .5 to 8 inches";
    QTest::newRow("not a number") << QStringList{"--width", "three"} << 2
                                  << "--width three: not a size in inches";
    QTest::newRow("bad colour") << QStringList{"--color", "#12345"} << 2
                                << "--color #12345: not a colour name or #RRGGBB";
    QTest::newRow("no copies") << QStringList{"--copies", "0"} << 2
                               << "--copies 0: a whole number from 1 to 999 is needed";
    // As getopt_long words it; a hidden option never makes a shown one ambiguous.
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << "^lanternfold-sheet: unrecognized option '--bogus'\\n";
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << 2 << "^lanternfold-sheet: invalid option -- 'x'\\n";
    QTest::newRow("--h is --help") << QStringList{"--h"} << 0 << "^Usage: lanternfold-sheet ";
    QTest::newRow("one voice") << QStringList{"--help"} << 0
                               << "-v, --version +Show the version and end\\.\\n";
    QTest::newRow("colour as the help spells it")
        << QStringList{"--colour", "red", "--output", "x.txt"} << 2 << "--output x.txt: not a";
    QTest::newRow("two lists") << QStringList{"--list-printers", "--list-papers"} << 2
                               << "--list-printers, --list-papers and --dry-run: choose one";
    QTest::newRow("lp's -o") << QStringList{"-o", "media=A4"} << 2
                             << "--output media=A4: a file to write; a printer option is "
                                "--option media=A4";
    QTest::newRow("an option the sheet sets")
        << QStringList{"--option", "number-up=2"} << 2
        << "--option number-up=2: the sheet sets number-up itself";
    QTest::newRow("the paper as an option") << QStringList{"-O", "media=A4"} << 2
                                            << "--option media=A4: the sheet sets media "
                                               "itself; ask with --paper";
    QTest::newRow("an option without a value") << QStringList{"--option", "ColorModel"} << 2
                                               << "--option ColorModel: name=value is needed";
    QTest::newRow("a printer option for a file")
        << QStringList{"--option", "ColorModel=RGB", "--output", "x.pdf"} << 2
        << "--option and --title are for printing";
    QTest::newRow("a paper larger than any")
        << QStringList{"--paper", "Custom.500x500in", "--output", "x.pdf"} << 2
        << "--paper Custom.500x500in: larger than any paper";
    QTest::newRow("unknown paper") << QStringList{"--output", "x.pdf", "--paper", "a77"} << 2
                                   << "--paper a77: not a paper size the print system knows";
    QTest::newRow("unknown kind of file")
        << QStringList{"--output", "sheet.txt"} << 2 << "not a .pdf, .svg or .png file";
    QTest::newRow("no file name") << QStringList{"--output", ""} << 2
                                  << "^lanternfold-sheet: --output: a file name is needed\\n";
    QTest::newRow("short options")
        << QStringList{"-w", "2", "-l", "02.5", "-o", "x.doc"} << 2 << "--output x.doc: not a";
    QTest::newRow("a file that cannot be written")
        << QStringList{"--output", "/nonexistent/sheet.pdf"} << 1
        << "^lanternfold-sheet: Cannot create file /nonexistent/sheet.pdf: No such file or "
           "directory\\.\\n$";
    QTest::newRow("no print service")
        << QStringList{"--printer", "Any"} << 1
        << "^lanternfold-sheet: The print service at /nonexistent/cups\\.sock cannot be "
           "reached: No such file or directory\\.\\n$";
    QTest::newRow("no print service, short option")
        << QStringList{"-d", "Any", "-n", "2"} << 1 << "^lanternfold-sheet: The print service at";
    QTest::newRow("standard output without a kind")
        << QStringList{"--output", "-"} << 2 << "--output -: standard output has no extension";
    QTest::newRow("unknown kind") << QStringList{"--output", "-", "--format", "doc"} << 2
                                  << "--format doc: pdf, svg or png is needed";
    QTest::newRow("kind without output")
        << QStringList{"--format", "pdf"} << 2 << "--format is for --output";
    QTest::newRow("dpi while printing")
        << QStringList{"--dpi", "600"} << 2 << "--dpi is for --output";
    QTest::newRow("a name that would change the terminal")
        << QStringList{"--output", "x\x1b]0;T\a\r\nlanternfold-sheet: fine.txt"} << 2
        << "^lanternfold-sheet: --output x\\\\e\\]0;T\\\\a\\\\r\\\\nlanternfold-sheet: fine\\.txt: "
           "not a "
           "\\.pdf, \\.svg or \\.png file\\n";
    QTest::newRow("both orientations") << QStringList{"--landscape", "--portrait"} << 2
                                       << "--landscape and --portrait: choose one";
}

void TestSheet::options() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    const QTemporaryDir folder;
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", folder.path());
    env.insert("CUPS_SERVER", "/nonexistent/cups.sock");
    const SheetRun run = RunSheet(arguments, env);
    QCOMPARE(run.status, status);
    const QString text = status == 0 ? run.out : run.err;
    QVERIFY2(text.contains(QRegularExpression(said)), qPrintable(text));
    if (status != 0) {
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        // Every failure is said in one line; bad options then say where to look.
        const QString help = "Try 'lanternfold-sheet --help' for more information.\n";
        const QString failure = status == 2 && run.err.endsWith(help)
                                    ? run.err.left(run.err.size() - help.size())
                                    : run.err;
        QVERIFY2(failure.count('\n') == 1 && failure.endsWith('\n'), qPrintable(run.err));
        QVERIFY2((status == 2) == run.err.endsWith(help), qPrintable(run.err));
    }
}

void TestSheet::numbersAsTheLocaleWritesThem_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("pageSize"); // pdfinfo's, where a sheet is written
    const QString wrote = "^Wrote 6 cookies \\(2 across, 3 down\\) to ";
    const QStringList a4{"--paper", "a4"};
    QTest::newRow("a decimal comma")
        << "de_DE.UTF-8" << QStringList{"--width", "3,5"} + a4 << 0 << wrote << "595.276 x 841.89";
    QTest::newRow("a point beside it")
        << "de_DE.UTF-8" << QStringList{"--width", "3.5"} + a4 << 0 << wrote << "595.276 x 841.89";
    QTest::newRow("a custom size with a comma")
        << "de_DE.UTF-8" << QStringList{"--paper", "Custom.8,5x11in"} << 0 << wrote << "612 x 792";
    QTest::newRow("off the grid with a comma")
        << "de_DE.UTF-8" << QStringList{"--length", "3,1"} << 2
        << "^lanternfold-sheet: --length 3,1: not a whole number of sixteenths of an inch; the "
           "nearest are 3.0625 and 3.125\\n"
        << "";
    // A thousands separator is never one: "1.000" is one inch, whatever the locale.
    QTest::newRow("no thousands") << "de_DE.UTF-8" << QStringList{"--width", "1.000"} + a4 << 0
                                  << "^Wrote 22 cookies \\(2 across, 11 down\\)"
                                  << "595.276 x 841.89";
    QTest::newRow("a comma where the point is the locale's")
        << "en_US.UTF-8" << QStringList{"--width", "3,5"} << 2
        << "^lanternfold-sheet: --width 3,5: not a size in inches"
        << "";
}

// Sizes as the user's locale writes them: its decimal separator beside ".".
void TestSheet::numbersAsTheLocaleWritesThem() {
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, pageSize);
    const QTemporaryDir folder;
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", folder.path());
    env.insert("LANG", lang);
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");
    const QString pdf = folder.filePath("sheet.pdf");
    const SheetRun run = RunSheet(arguments + QStringList{"--output", pdf}, env);
    QCOMPARE(run.status, status);
    QVERIFY2((status == 0 ? run.out : run.err).contains(QRegularExpression(said)),
             qPrintable(run.out + run.err));
    if (!pageSize.isEmpty())
        QVERIFY2(PdfInfo(pdf).contains("Page size:       " + pageSize), qPrintable(PdfInfo(pdf)));
}

void TestSheet::printsWithTheWindowsLog_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("requests");
    // As many requests as lp makes, and one: the default printer with its attributes, its
    // PPD, and the held job's create, send and release; and the job's identity, asked at
    // once, by which alone it is taken for ours after a lost connection.
    QTest::newRow("the default printer") << QStringList{} << 6;
    // A queue named is asked for alone, and whether the service has it before libcups looks
    // for it on the network where it has none: never the whole list, with libcups's look-up
    // of the network's printers that lasts a second wherever DNS-SD runs.
    QTest::newRow("a queue named") << QStringList{"--printer", "LanternfoldPDF"} << 7;
}

void TestSheet::printsWithTheWindowsLog() {
    QFETCH(QStringList, arguments);
    QFETCH(int, requests);
    REQUIRE_PRINT_SERVICE();
    TestHome home;
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", home.path());
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const int requestsBefore = print_service::AccessLogRequests();
    const int listsBefore = print_service::AccessLogCount("CUPS-Get-Printers");
    const SheetRun run = RunSheet(arguments, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(print_service::AccessLogRequests() - requestsBefore, requests);
    QCOMPARE(print_service::AccessLogCount("CUPS-Get-Printers"), listsBefore);
    const QStringList said = run.out.split('\n');
    QCOMPARE(said.value(0), "Printed 6 cookies (2 across, 3 down) on LanternfoldPDF; the log is " +
                                home.logPath());
    // The request id names a job that the service knows.
    QVERIFY2(said.value(1).contains(QRegularExpression("^request id is LanternfoldPDF-\\d+$")),
             qPrintable(run.out));
    QProcess lpstat;
    lpstat.start("lpstat", {"-W", "all", "-o", "LanternfoldPDF"});
    QVERIFY(lpstat.waitForFinished(30000));
    const QString job = said.value(1).mid(QString("request id is ").size());
    QVERIFY2(QString::fromUtf8(lpstat.readAllStandardOutput()).contains(job + " "),
             qPrintable(job));
    // Byte for byte what the window's Print writes for the same choices.
    const QStringList lines{"LanternfoldPDF",
                            "Standard",
                            "Printable area is X =2479 Y =3508",
                            "dpi =300",
                            "# of Cookies Across = 2 Cookies Down = 3",
                            "Cookie size in inches is W =3.000 L =3.000",
                            "Cookie size in dots is W =900 L =900",
                            "Finished drawing a column to printer.",
                            "Finished drawing a column to printer.",
                            "Printing done."};
    QCOMPARE(home.readLog(), (lines.join("\r\n") + "\r\n").toUtf8());
    QCOMPARE(print_service::WaitForPdfs(pdfsBefore + 1).size(), pdfsBefore + 1);
}

namespace {
// The attribute of a job as the scheduler with the PDF printer keeps it; empty where none.
QString jobAttribute(int job, const char* name) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/printers/LanternfoldPDF");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 name);
    ipp_t* answer = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const char* text = ippGetString(ippFindAttribute(answer, name, IPP_TAG_ZERO), 0, nullptr);
    const QString value = text ? QString::fromUtf8(text) : QString();
    ippDelete(answer);
    return value;
}
} // namespace

// What a script asks of the command: the counts without printing, a job under a name of
// its own with options for its queue, and silence where all went well.
void TestSheet::forScripts() {
    REQUIRE_PRINT_SERVICE();
    print_service::Use(print_service::WithPdfPrinter);
    TestHome home;
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", home.path());
    const int createsBefore = print_service::AccessLogCount("Create-Job");
    const SheetRun dry = RunSheet({"--dry-run", "--width", "2.5"}, env);
    QCOMPARE(dry.status, 0);
    QCOMPARE(dry.out, QString("printer=LanternfoldPDF\narea=2479x3508\ndpi=300x300\nacross=2\n"
                              "down=4\nwidth-dots=750\nlength-dots=900\n"));
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
    QVERIFY(!QFile::exists(home.logPath()));
    const QTemporaryDir folder;
    const SheetRun dryFile = RunSheet({"--dry-run", "--output", folder.filePath("x.png")}, env);
    QCOMPARE(dryFile.status, 0);
    QVERIFY2(dryFile.out.contains("\ndpi=150x150\nacross=2\ndown=3\n"), qPrintable(dryFile.out));
    QVERIFY(!QFile::exists(folder.filePath("x.png")));

    const SheetRun quiet =
        RunSheet({"--quiet", "--title", "Party sheet", "--option", "ColorModel=RGB"}, env);
    QCOMPARE(quiet.status, 0);
    QCOMPARE(quiet.out + quiet.err, QString());
    QVERIFY(QFile::exists(home.logPath()));
    cups_job_t* jobs = nullptr;
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "LanternfoldPDF", 1, CUPS_WHICHJOBS_ALL);
    QVERIFY(count > 0);
    const int last = jobs[0].id > jobs[count - 1].id ? jobs[0].id : jobs[count - 1].id;
    cupsFreeJobs(count, jobs);
    QCOMPARE(jobAttribute(last, "job-name"), QString("Party sheet"));
    QCOMPARE(jobAttribute(last, "ColorModel"), QString("RGB"));
    print_service::PdfsOnceIdle(); // the next tests count the PDFs from here
}

// The page went to the printer, its log could not be written (no home folder; a full
// disk is tst_full_disk's): the request id as lp says it, why the log is missing, and a
// status of its own, never the 1 that a script would answer by printing again.
void TestSheet::printedWithoutItsLog() {
    REQUIRE_PRINT_SERVICE();
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", "/nonexistent");
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const SheetRun run = RunSheet({}, env);
    QCOMPARE(run.status, 3);
    QVERIFY2(run.out.contains(QRegularExpression("^request id is LanternfoldPDF-\\d+\n$")),
             qPrintable(run.out));
    QCOMPARE(run.err, QString("lanternfold-sheet: the sheet was printed, but its log could not "
                              "be written: Cannot create file /nonexistent/_~PrtCookies.Txt: "
                              "No such file or directory.\n"));
    QCOMPARE(print_service::WaitForPdfs(pdfsBefore + 1).size(), pdfsBefore + 1);
}

void TestSheet::printsOnThePrintersPaper() {
    REQUIRE_PRINT_SERVICE();
    TestHome home;
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", home.path());
    // The queue's A5 (421 x 595 pt), turned: 2479 x 1754 dots at 300 dpi.
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const SheetRun run = RunSheet({"--paper", "a5", "--landscape"}, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("Printed 2 cookies (2 across, 1 down) on LanternfoldPDF"),
             qPrintable(run.out));
    QCOMPARE(QString::fromUtf8(home.readLog()).split("\r\n").value(2),
             QString("Printable area is X =2479 Y =1754"));
    // The printer feeds the A5 upright; the page arrives on it.
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);
    const QString text = PdfInfo(pdfs.last());
    QVERIFY2(text.contains(QRegularExpression("Page size:\\s+421 x 595 pts")), qPrintable(text));

    const SheetRun lacking = RunSheet({"--paper", "a77"}, env);
    QCOMPARE(lacking.status, 2);
    QVERIFY2(lacking.err.startsWith("lanternfold-sheet: --paper a77: the printer has ") &&
                 lacking.err.contains(", A4, A5, "),
             qPrintable(lacking.err));
    // On a queue that prints landscape unless told otherwise, upright as asked.
    QVERIFY(print_service::Lpadmin(
        {"-p", print_service::printerName, "-o", "orientation-requested-default=4"}));
    const SheetRun upright = RunSheet({"--paper", "a5", "--portrait"}, env);
    const QString uprightArea = QString::fromUtf8(home.readLog()).split("\r\n").value(2);
    const SheetRun byDefault = RunSheet({"--paper", "a5"}, env);
    const QString defaultArea = QString::fromUtf8(home.readLog()).split("\r\n").value(2);
    QVERIFY(print_service::Lpadmin(
        {"-p", print_service::printerName, "-o", "orientation-requested-default=3"}));
    QCOMPARE(upright.status, 0);
    QCOMPARE(uprightArea, QString("Printable area is X =1754 Y =2479"));
    QCOMPARE(byDefault.status, 0);
    QCOMPARE(defaultArea, QString("Printable area is X =2479 Y =1754"));
    // The queue's papers as --paper takes them, its sizes by measure last.
    const SheetRun papers = RunSheet({"--list-papers"}, env);
    QCOMPARE(papers.status, 0);
    QVERIFY2(papers.out.contains("\nA4\nA5\n") && papers.out.endsWith("\nCustom.WxH\n"),
             qPrintable(papers.out));
    // A size by its measures, as lp takes it, where the queue takes such sizes.
    const int pdfsBeforeMeasured = int(print_service::PdfsOnceIdle().size());
    const SheetRun measured = RunSheet({"--paper", "Custom.8x10in"}, env);
    QCOMPARE(measured.err, QString());
    QCOMPARE(measured.status, 0);
    QCOMPARE(QString::fromUtf8(home.readLog()).split("\r\n").value(2),
             QString("Printable area is X =2400 Y =3000"));
    const QStringList measuredPdfs = print_service::WaitForPdfs(pdfsBeforeMeasured + 1);
    QCOMPARE(measuredPdfs.size(), pdfsBeforeMeasured + 1);
    QVERIFY2(
        PdfInfo(measuredPdfs.last()).contains(QRegularExpression("Page size:\\s+576 x 720 pts")),
        qPrintable(PdfInfo(measuredPdfs.last())));
    // The queue's custom size has no size of its own: no paper to print on.
    const SheetRun custom = RunSheet({"--paper", "Custom"}, env);
    QCOMPARE(custom.status, 2);
    QVERIFY2(custom.err.startsWith("lanternfold-sheet: --paper Custom: the printer has ") &&
                 !custom.err.contains("Custom, ") && custom.err.contains(", Custom.WxH\n"),
             qPrintable(custom.err));
}

// The list is the service's queues, asked for by their names alone, with the instances
// that the user's lpoptions gives them, and the default as lp takes it.
void TestSheet::listsTheUsersInstances_data() {
    QTest::addColumn<QString>("lpoptions");
    QTest::addColumn<QString>("lpdest");
    QTest::addColumn<QString>("listed");
    QTest::newRow("none") << ""
                          << ""
                          << "LanternfoldPDF (default)\n";
    // An instance of a queue the service lacks, an empty one and a comment are none.
    QTest::newRow("instances")
        << "Dest LanternfoldPDF/draft sides=one-sided\nDest Missing/x\nDest LanternfoldPDF/\n"
           "#Dest LanternfoldPDF/off\n\tDest LanternfoldPDF/Aa\nDest LanternfoldPDF/draft\n"
        << ""
        << "LanternfoldPDF (default)\nLanternfoldPDF/Aa\nLanternfoldPDF/draft\n";
    // Listed under the queue's own name, whatever the case lpoptions writes it in.
    QTest::newRow("the user's default") << "default lanternfoldpdf/wide\n"
                                        << ""
                                        << "LanternfoldPDF\nLanternfoldPDF/wide (default)\n";
    QTest::newRow("LPDEST before lpoptions")
        << "Default LanternfoldPDF/wide\nDest LanternfoldPDF/draft\n"
        << "LanternfoldPDF/draft"
        << "LanternfoldPDF\nLanternfoldPDF/draft (default)\nLanternfoldPDF/wide\n";
}

void TestSheet::listsTheUsersInstances() {
    QFETCH(QString, lpoptions);
    QFETCH(QString, lpdest);
    QFETCH(QString, listed);
    REQUIRE_PRINT_SERVICE();
    print_service::Use(print_service::WithPdfPrinter);
    TestHome home;
    QVERIFY(QDir(home.path()).mkdir(".cups"));
    QFile file(home.path() + "/.cups/lpoptions");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lpoptions.toUtf8());
    file.close();
    QProcessEnvironment env = NoDisplay();
    env.insert("HOME", home.path());
    env.remove("PRINTER");
    if (lpdest.isEmpty())
        env.remove("LPDEST");
    else
        env.insert("LPDEST", lpdest);
    const SheetRun run = RunSheet({"--list-printers"}, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Other tests' queues on the same service are not this test's.
    QStringList ours = run.out.split('\n').filter(QRegularExpression("^LanternfoldPDF\\b"));
    QCOMPARE(ours.join('\n') + '\n', listed);
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
