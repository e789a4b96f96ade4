#include "homefolder.h"
#include "printservice.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QtTest>
#include <cups/cups.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1;
    QString out, err;
};

Run sheet(const QStringList& arguments,
          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", arguments);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What pdfinfo says of a PDF; empty when it does not answer.
QString pdfInfo(const QString& pdf) {
    QProcess info;
    info.start("pdfinfo", {pdf});
    return info.waitForFinished(30000) ? QString::fromUtf8(info.readAllStandardOutput())
                                       : QString();
}

// Without a display: no X server or Wayland compositor to reach, none needed.
QProcessEnvironment noDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    return env;
}

bool dark(const QImage& page, int x, int y) {
    // A stroke 2 dots wide: any pixel within a dot of the point.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (page.rect().contains(x + dx, y + dy) && qGray(page.pixel(x + dx, y + dy)) < 128)
                return true;
    return false;
}

// A picture of a file as a tool renders it, or a null picture.
QImage rendered(const QString& program, const QStringList& arguments, const QString& picture) {
    if (QProcess::execute(program, arguments) != 0)
        return {};
    return QImage(picture).convertToFormat(QImage::Format_Grayscale8);
}

// Qt's own SVG renderer, which smooths.
QImage renderedByQt(const QString& svg, QSize pixels) {
    QSvgRenderer renderer(svg);
    QImage page(pixels, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    renderer.render(&painter);
    painter.end();
    return page;
}

// The pixels inked in one picture (darker than mid-grey) with no ink in the other within a
// pixel of them: ink where the other has none, whoever's smoothing shades the edges.
QStringList unmatchedInk(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return {QString("%1 x %2 against %3 x %4")
                    .arg(a.width())
                    .arg(a.height())
                    .arg(b.width())
                    .arg(b.height())};
    constexpr int inked = 128;
    constexpr int anyInk = 224;
    const auto near = [](const QImage& picture, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (picture.rect().contains(x + dx, y + dy) &&
                    picture.constScanLine(y + dy)[x + dx] < anyInk)
                    return true;
        return false;
    };
    QStringList unmatched;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int inA = a.constScanLine(y)[x];
            const int inB = b.constScanLine(y)[x];
            if ((inA < inked && !near(b, x, y)) || (inB < inked && !near(a, x, y)))
                unmatched << QString("%1,%2: %3 for %4").arg(x).arg(y).arg(inA).arg(inB);
        }
    return unmatched;
}

} // namespace

// The sheet command, run as a user runs it.
class TestSheet : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void numbersAsTheLocaleWritesThem_data();
    void numbersAsTheLocaleWritesThem();
    void options();
    void files_data();
    void files();
    void svgRendersAsThePdf_data();
    void svgRendersAsThePdf();
    void printsWithTheWindowsLog();
    void namedQueueAskedForAlone();
    void forScripts();
    void printedWithoutItsLog();
    void outputNameThatIsNotUtf8();
    void failedWriteKeepsTheEarlierFile();
    void printsOnThePrintersPaper();
    void standardOutput_data();
    void standardOutput();
    void filePaperFromTheSystem_data();
    void filePaperFromTheSystem();
    void outputThatIsNoRegularFile_data();
    void outputThatIsNoRegularFile();
    void outputLinkPlantedInASharedFolder();
    void standardOutputThatCannotBeWritten_data();
    void standardOutputThatCannotBeWritten();
    void progressOnATerminalOnly();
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
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", folder.path());
    env.insert("CUPS_SERVER", "/nonexistent/cups.sock");
    const Run run = sheet(arguments, env);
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
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", folder.path());
    env.insert("LANG", lang);
    env.remove("LC_ALL");
    env.remove("LC_NUMERIC");
    const QString pdf = folder.filePath("sheet.pdf");
    const Run run = sheet(arguments + QStringList{"--output", pdf}, env);
    QCOMPARE(run.status, status);
    QVERIFY2((status == 0 ? run.out : run.err).contains(QRegularExpression(said)),
             qPrintable(run.out + run.err));
    if (!pageSize.isEmpty())
        QVERIFY2(pdfInfo(pdf).contains("Page size:       " + pageSize), qPrintable(pdfInfo(pdf)));
}

void TestSheet::files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("PDF") << "sheet.pdf" << QStringList{};
    QTest::newRow("SVG") << "sheet.svg" << QStringList{};
    QTest::newRow("PNG") << "sheet.png" << QStringList{"--dpi", "300"};
}

void TestSheet::files() {
    QFETCH(QString, name);
    QFETCH(QStringList, extra);
    const QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const Run run = sheet(QStringList{"--output", path, "--paper", "a4"} + extra, noDisplay());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "Wrote 6 cookies (2 across, 3 down) to " + path + "\n");

    // The page is A4 exactly, 595.28 x 841.89 pt (210 x 297 mm): 2480.3 x 3507.9 dots
    // at 300 dpi.
    QImage page;
    if (name.endsWith(".pdf")) {
        const QString text = pdfInfo(path);
        QVERIFY2(text.contains(QRegularExpression("Page size:\\s+595.276 x 841.89 pts")),
                 qPrintable(text));
        QCOMPARE(QProcess::execute("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", path,
                                                folder.filePath("page")}),
                 0);
        page = QImage(folder.filePath("page.png"));
    } else if (name.endsWith(".svg")) {
        QSvgRenderer svg(path);
        QVERIFY(svg.isValid());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<svg width=\"210mm\" height=\"297mm\""));
        QCOMPARE(svg.viewBoxF().width(), 2480.31);
        QCOMPARE(svg.viewBoxF().height(), 3507.87);
        page = QImage(svg.viewBox().size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        svg.render(&painter);
    } else {
        page = QImage(path);
        QCOMPARE(page.size(), QSize(2480, 3508));
    }
    QVERIFY(!page.isNull());
    // Rasterisers round the part of a pixel at the edge up or to the nearest.
    QVERIFY2(std::abs(page.width() - 2480) <= 1 && std::abs(page.height() - 3508) <= 1,
             qPrintable(QString("%1 x %2").arg(page.width()).arg(page.height())));
    // Every cell's oval touches the middle of its cell's four edges; no third column.
    constexpr int cell = 900;
    int ovals = 0;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row) {
            const int left = column * cell;
            const int top = row * cell;
            const bool touches =
                dark(page, left + cell / 2, top) && dark(page, left, top + cell / 2) &&
                dark(page, left + cell, top + cell / 2) && dark(page, left + cell / 2, top + cell);
            ovals += touches;
            QVERIFY2(touches == (column < 2 && row < 3),
                     qPrintable(QString("cell %1, %2").arg(column).arg(row)));
        }
    QCOMPARE(ovals, 6);
    // Inside a cell, between the oval and the diamond, the paper is blank.
    QVERIFY(!dark(page, 120, 300));
}

void TestSheet::svgRendersAsThePdf_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("3 inches, tabs") << QStringList{};
    QTest::newRow("densest") << QStringList{"-w", "0.5", "-l", "0.5"};
    QTest::newRow("red, no tabs, letter")
        << QStringList{"-w", "2", "-l", "5.25", "--no-tabs", "--color", "red", "--paper", "letter"};
    QTest::newRow("landscape, 150 dpi") << QStringList{"--landscape", "--dpi", "150"};
}

// The SVG places one definition of each template, and renders as the PDF does: with
// Qt's renderer and with librsvg, against poppler's cairo output.
void TestSheet::svgRendersAsThePdf() {
    QFETCH(QStringList, choices);
    if (!choices.contains("--paper"))
        choices << "--paper"
                << "a4";
    const QTemporaryDir folder;
    const QString pdf = folder.filePath("sheet.pdf");
    const QString svg = folder.filePath("sheet.svg");
    for (const QString& file : {pdf, svg}) {
        const Run run = sheet(QStringList{"--output", file} + choices, noDisplay());
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
    QFile text(svg);
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray drawing = text.readAll();
    QCOMPARE(drawing.count("<g id="), 1);
    // The densest sheet, 368 cookies, fits in as little as its PDF's idea allows.
    QVERIFY2(drawing.size() <= 16 * 1024, qPrintable(QString::number(drawing.size())));

    const QString dpi = choices.contains("--dpi") ? "150" : "300";
    const QImage cairo = rendered(
        "pdftocairo", {"-r", dpi, "-gray", "-png", "-singlefile", pdf, folder.filePath("cairo")},
        folder.filePath("cairo.png"));
    QVERIFY(!cairo.isNull());
    const QImage rsvg = rendered(
        "rsvg-convert",
        {"--dpi-x", dpi, "--dpi-y", dpi, "-b", "white", "-o", folder.filePath("rsvg.png"), svg},
        folder.filePath("rsvg.png"));
    // Each renderer smooths the edges in its own way; a misplaced, missing or mis-dashed
    // stroke leaves ink unmatched.
    for (const auto& [renderer, picture] :
         {std::pair{"Qt", renderedByQt(svg, cairo.size())}, std::pair{"librsvg", rsvg}}) {
        const QStringList unmatched = unmatchedInk(picture, cairo);
        QVERIFY2(unmatched.isEmpty(),
                 qPrintable(QString(renderer) + ": " + QString::number(unmatched.size()) + ": " +
                            unmatched.mid(0, 8).join("; ")));
    }
}

void TestSheet::printsWithTheWindowsLog() {
    REQUIRE_PRINT_SERVICE();
    TestHome home;
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", home.path());
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const int requestsBefore = print_service::AccessLogRequests();
    const Run run = sheet({}, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // As many requests as lp makes, and one: the default printer with its attributes, its
    // PPD, and the held job's create, send and release; and the job's identity, asked at
    // once, by which alone it is taken for ours after a lost connection.
    QCOMPARE(print_service::AccessLogRequests() - requestsBefore, 6);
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

// A queue named on the command line is asked for alone: the whole list, with libcups's
// look-up of the network's printers that lasts a second wherever DNS-SD runs, is not read.
void TestSheet::namedQueueAskedForAlone() {
    REQUIRE_PRINT_SERVICE();
    TestHome home;
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", home.path());
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const int requestsBefore = print_service::AccessLogRequests();
    const int listsBefore = print_service::AccessLogCount("CUPS-Get-Printers");
    const Run run = sheet({"--printer", "LanternfoldPDF"}, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(print_service::AccessLogCount("CUPS-Get-Printers"), listsBefore);
    // The default's six, and whether the service has that queue before libcups looks for
    // it on the network where it has none.
    QCOMPARE(print_service::AccessLogRequests() - requestsBefore, 7);
    QCOMPARE(home.readLog().split('\r').value(0), "LanternfoldPDF");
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
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", home.path());
    const int createsBefore = print_service::AccessLogCount("Create-Job");
    const Run dry = sheet({"--dry-run", "--width", "2.5"}, env);
    QCOMPARE(dry.status, 0);
    QCOMPARE(dry.out, QString("printer=LanternfoldPDF\narea=2479x3508\ndpi=300x300\nacross=2\n"
                              "down=4\nwidth-dots=750\nlength-dots=900\n"));
    QCOMPARE(print_service::AccessLogCount("Create-Job"), createsBefore);
    QVERIFY(!QFile::exists(home.logPath()));
    const QTemporaryDir folder;
    const Run dryFile = sheet({"--dry-run", "--output", folder.filePath("x.png")}, env);
    QCOMPARE(dryFile.status, 0);
    QVERIFY2(dryFile.out.contains("\ndpi=150x150\nacross=2\ndown=3\n"), qPrintable(dryFile.out));
    QVERIFY(!QFile::exists(folder.filePath("x.png")));

    const Run quiet =
        sheet({"--quiet", "--title", "Party sheet", "--option", "ColorModel=RGB"}, env);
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
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", "/nonexistent");
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const Run run = sheet({}, env);
    QCOMPARE(run.status, 3);
    QVERIFY2(run.out.contains(QRegularExpression("^request id is LanternfoldPDF-\\d+\n$")),
             qPrintable(run.out));
    QCOMPARE(run.err, QString("lanternfold-sheet: the sheet was printed, but its log could not "
                              "be written: Cannot create file /nonexistent/_~PrtCookies.Txt: "
                              "No such file or directory.\n"));
    QCOMPARE(print_service::WaitForPdfs(pdfsBefore + 1).size(), pdfsBefore + 1);
}

// A name Qt cannot hold as it was given is refused, and nothing is written under another.
void TestSheet::outputNameThatIsNotUtf8() {
    const QTemporaryDir folder;
    QProcess process;
    process.setProcessEnvironment(noDisplay());
    process.setWorkingDirectory(folder.path());
    process.start("bash", {"-c", R"sh(exec "$0" --output "$(printf 'sheet \377.pdf')")sh",
                           QCoreApplication::applicationDirPath() + "/../lanternfold-sheet"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray said = process.readAllStandardError();
    // The byte shown as what it is, never passed to the terminal.
    QVERIFY2(said.startsWith("lanternfold-sheet: --output sheet \\xff.pdf: a file name must be "
                             "UTF-8\n"),
             said.constData());
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestSheet::printsOnThePrintersPaper() {
    REQUIRE_PRINT_SERVICE();
    TestHome home;
    QProcessEnvironment env = noDisplay();
    env.insert("HOME", home.path());
    // The queue's A5 (421 x 595 pt), turned: 2479 x 1754 dots at 300 dpi.
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    const Run run = sheet({"--paper", "a5", "--landscape"}, env);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith("Printed 2 cookies (2 across, 1 down) on LanternfoldPDF"),
             qPrintable(run.out));
    QCOMPARE(QString::fromUtf8(home.readLog()).split("\r\n").value(2),
             QString("Printable area is X =2479 Y =1754"));
    // The printer feeds the A5 upright; the page arrives on it.
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);
    const QString text = pdfInfo(pdfs.last());
    QVERIFY2(text.contains(QRegularExpression("Page size:\\s+421 x 595 pts")), qPrintable(text));

    const Run lacking = sheet({"--paper", "a77"}, env);
    QCOMPARE(lacking.status, 2);
    QVERIFY2(lacking.err.startsWith("lanternfold-sheet: --paper a77: the printer has ") &&
                 lacking.err.contains(", A4, A5, "),
             qPrintable(lacking.err));
    // On a queue that prints landscape unless told otherwise, upright as asked.
    QVERIFY(print_service::Lpadmin(
        {"-p", print_service::printerName, "-o", "orientation-requested-default=4"}));
    const Run upright = sheet({"--paper", "a5", "--portrait"}, env);
    const QString uprightArea = QString::fromUtf8(home.readLog()).split("\r\n").value(2);
    const Run byDefault = sheet({"--paper", "a5"}, env);
    const QString defaultArea = QString::fromUtf8(home.readLog()).split("\r\n").value(2);
    QVERIFY(print_service::Lpadmin(
        {"-p", print_service::printerName, "-o", "orientation-requested-default=3"}));
    QCOMPARE(upright.status, 0);
    QCOMPARE(uprightArea, QString("Printable area is X =1754 Y =2479"));
    QCOMPARE(byDefault.status, 0);
    QCOMPARE(defaultArea, QString("Printable area is X =2479 Y =1754"));
    // The queue's papers as --paper takes them, its sizes by measure last.
    const Run papers = sheet({"--list-papers"}, env);
    QCOMPARE(papers.status, 0);
    QVERIFY2(papers.out.contains("\nA4\nA5\n") && papers.out.endsWith("\nCustom.WxH\n"),
             qPrintable(papers.out));
    // A size by its measures, as lp takes it, where the queue takes such sizes.
    const int pdfsBeforeMeasured = int(print_service::PdfsOnceIdle().size());
    const Run measured = sheet({"--paper", "Custom.8x10in"}, env);
    QCOMPARE(measured.err, QString());
    QCOMPARE(measured.status, 0);
    QCOMPARE(QString::fromUtf8(home.readLog()).split("\r\n").value(2),
             QString("Printable area is X =2400 Y =3000"));
    const QStringList measuredPdfs = print_service::WaitForPdfs(pdfsBeforeMeasured + 1);
    QCOMPARE(measuredPdfs.size(), pdfsBeforeMeasured + 1);
    QVERIFY2(
        pdfInfo(measuredPdfs.last()).contains(QRegularExpression("Page size:\\s+576 x 720 pts")),
        qPrintable(pdfInfo(measuredPdfs.last())));
    // The queue's custom size has no size of its own: no paper to print on.
    const Run custom = sheet({"--paper", "Custom"}, env);
    QCOMPARE(custom.status, 2);
    QVERIFY2(custom.err.startsWith("lanternfold-sheet: --paper Custom: the printer has ") &&
                 !custom.err.contains("Custom, ") && custom.err.contains(", Custom.WxH\n"),
             qPrintable(custom.err));
}

void TestSheet::failedWriteKeepsTheEarlierFile() {
    const QTemporaryDir folder;
    const QString path = folder.filePath("keep.png");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier picture") > 0);
    earlier.close();
    // A disk that takes only 20 KiB more: a file size limit, its signal ignored so that
    // the write fails as on a full disk.
    QProcess process;
    process.setProcessEnvironment(noDisplay());
    process.start("bash", {"-c", R"sh(trap '' XFSZ; ulimit -f 20; exec "$0" "$@")sh",
                           QCoreApplication::applicationDirPath() + "/../lanternfold-sheet",
                           "--output", path, "--paper", "a4", "--dpi", "600"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("lanternfold-sheet: Stream write error: File too large.\n"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier picture"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"keep.png"});
}

void TestSheet::standardOutput_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PDF") << "pdf" << QByteArray("%PDF-");
    QTest::newRow("SVG") << "SVG" << QByteArray("<?xml");
    QTest::newRow("PNG") << "png" << QByteArray("\x89PNG");
}

// --output - writes the sheet to a pipe, and says what it did on standard error.
void TestSheet::standardOutput() {
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    QProcess process;
    process.setProcessEnvironment(noDisplay());
    process.start(QCoreApplication::applicationDirPath() + "/../lanternfold-sheet",
                  {"-o", "-", "--format", format, "--paper", "a4"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().startsWith(start));
    QCOMPARE(process.readAllStandardError(),
             QByteArray("Wrote 6 cookies (2 across, 3 down) to standard output\n"));
}

void TestSheet::filePaperFromTheSystem_data() {
    QTest::addColumn<QString>("paperSize"); // PAPERSIZE; empty: unset
    QTest::addColumn<QString>("paperConf"); // the file PAPERCONF names holds this
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("pageSize"); // as pdfinfo gives it
    const QString a4 = "595.276 x 841.89 pts (A4)";
    const QString letter = "612 x 792 pts (letter)";
    QTest::newRow("PAPERSIZE=letter, British locale") << "letter"
                                                      << "a4"
                                                      << "en_GB.UTF-8" << letter;
    QTest::newRow("PAPERSIZE=a4, American locale") << "a4"
                                                   << ""
                                                   << "en_US.UTF-8" << a4;
    QTest::newRow("the paper file, American locale") << ""
                                                     << "# the system's paper\n\n  a4  \n"
                                                     << "en_US.UTF-8" << a4;
    QTest::newRow("neither, American locale") << ""
                                              << ""
                                              << "en_US.UTF-8" << letter;
    QTest::newRow("a paper Qt does not know, British locale") << "quarto-ish"
                                                              << ""
                                                              << "en_GB.UTF-8" << a4;
}

// Without --paper, a file is on the system's paper as libpaper sets it, then the locale's.
void TestSheet::filePaperFromTheSystem() {
    QFETCH(QString, paperSize);
    QFETCH(QString, paperConf);
    QFETCH(QString, lang);
    QFETCH(QString, pageSize);
    const QTemporaryDir folder;
    QProcessEnvironment env = noDisplay();
    for (const char* name : {"PAPERSIZE", "PAPERCONF", "LC_ALL", "LC_PAPER", "LC_MEASUREMENT"})
        env.remove(name);
    if (!paperSize.isEmpty())
        env.insert("PAPERSIZE", paperSize);
    QFile conf(folder.filePath("papersize"));
    QVERIFY(conf.open(QIODevice::WriteOnly) && conf.write(paperConf.toUtf8()) >= 0);
    conf.close();
    env.insert("PAPERCONF", paperConf.isEmpty() ? folder.filePath("none") : conf.fileName());
    env.insert("LANG", lang);
    const QString pdf = folder.filePath("sheet.pdf");
    const Run run = sheet({"--output", pdf}, env);
    QCOMPARE(run.status, 0);
    const QString text = pdfInfo(pdf);
    QVERIFY2(
        text.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(pageSize))),
        qPrintable(text));
}

// A FIFO or a device node named by --output is written as it is, as cp writes it; it is
// never replaced by a regular file.
void TestSheet::outputThatIsNoRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a device node") << "device";
}

void TestSheet::outputThatIsNoRegularFile() {
    QFETCH(QString, kind);
    const QTemporaryDir folder;
    const QString node = folder.filePath("node");
    const QByteArray path = QFile::encodeName(node);
    QProcess reader;
    if (kind == "fifo") {
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
        reader.start("cat", {node});
        QVERIFY(reader.waitForStarted());
    } else {
        if (geteuid() != 0)
            QSKIP("a device node of the test's own needs root");
        // The null device's numbers, on a node of the test's own: never a real device.
        QCOMPARE(mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
    const Run run = sheet({"--output", node, "--format", "pdf"}, noDisplay());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    struct stat after {};
    QCOMPARE(lstat(path.constData(), &after), 0);
    QVERIFY(kind == "fifo" ? S_ISFIFO(after.st_mode) : S_ISCHR(after.st_mode));
    if (kind == "fifo") {
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY(reader.readAllStandardOutput().startsWith("%PDF-1.4"));
    }
}

// A link that another user planted in a folder that anyone may write to (/tmp) is not
// followed, as the kernel would not follow it: the file it names stays as it was.
void TestSheet::outputLinkPlantedInASharedFolder() {
    if (geteuid() != 0)
        QSKIP("a link owned by another user needs root to make");
    const QTemporaryDir shared;
    const QTemporaryDir victims;
    QCOMPARE(chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString victim = victims.filePath("precious.pdf");
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
    }
    const QString link = shared.filePath("sheet.pdf");
    QVERIFY(QFile::link(victim, link));
    const passwd* nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QCOMPARE(lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    const Run run = sheet({"--output", link}, noDisplay());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "lanternfold-sheet: Cannot create file " + link + ": Permission denied.\n");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

void TestSheet::standardOutputThatCannotBeWritten_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
}

// What the command writes to standard output is written, or it says it was not.
void TestSheet::standardOutputThatCannotBeWritten() {
    QFETCH(QString, option);
    QProcess process;
    process.setProcessEnvironment(noDisplay());
    process.start("bash",
                  {"-c", R"sh(exec "$0" "$1" >/dev/full)sh",
                   QCoreApplication::applicationDirPath() + "/../lanternfold-sheet", option});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QString("lanternfold-sheet: write error: No space left on device\n"));
}

// A PNG that takes seconds (A3 at 1200 dpi in colour, 67 bands, 4 s here) says how far it
// has got on a terminal, in one line redrawn in place and wiped at the end; on a pipe,
// nothing.
void TestSheet::progressOnATerminalOnly() {
    const QTemporaryDir folder;
    const QString program = QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
    const QStringList arguments{
        "-o", folder.filePath("big.png"), "--dpi", "1200", "--paper", "a3", "--color", "red"};
    QProcess terminal;
    terminal.setProcessEnvironment(noDisplay());
    terminal.start("script",
                   {"-qec", QStringList(QStringList{program} + arguments).join(' '), "/dev/null"});
    QVERIFY(terminal.waitForFinished(120000));
    QCOMPARE(terminal.exitCode(), 0);
    const QString seen = QString::fromUtf8(terminal.readAllStandardOutput());
    const QRegularExpression progress(
        R"(\rlanternfold-sheet: writing \S+big\.png: \d+ of 67 bands)");
    QVERIFY2(seen.contains(progress), qPrintable(seen.left(300)));
    // Wiped before the one line that the command always says.
    QVERIFY2(seen.contains(QRegularExpression(R"(bands\r +\rWrote 15 cookies)")),
             qPrintable(seen.right(300)));

    const Run piped = sheet(arguments, noDisplay());
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.err, QString());
    QVERIFY(piped.out.startsWith("Wrote 15 cookies"));
}

QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
