#include "homefolder.h"
#include "printservice.h"
#include "sheetrun.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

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

// The sheet command's files: what it writes, where, on which paper, and what it does
// where it cannot.
class TestSheetFiles : public QObject {
    Q_OBJECT

private slots:
    void files_data();
    void files();
    void svgRendersAsThePdf_data();
    void svgRendersAsThePdf();
    void outputNameThatIsNotUtf8();
    void failedWriteKeepsTheEarlierFile();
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

void TestSheetFiles::files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("PDF") << "sheet.pdf" << QStringList{};
    QTest::newRow("SVG") << "sheet.svg" << QStringList{};
    QTest::newRow("PNG") << "sheet.png" << QStringList{"--dpi", "300"};
}

void TestSheetFiles::files() {
    QFETCH(QString, name);
    QFETCH(QStringList, extra);
    const QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const SheetRun run =
        RunSheet(QStringList{"--output", path, "--paper", "a4"} + extra, NoDisplay());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "Wrote 6 cookies (2 across, 3 down) to " + path + "\n");

    // The page is A4 exactly, 595.28 x 841.89 pt (210 x 297 mm): 2480.3 x 3507.9 dots
    // at 300 dpi.
    QImage page;
    if (name.endsWith(".pdf")) {
        const QString text = PdfInfo(path);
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

void TestSheetFiles::svgRendersAsThePdf_data() {
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("3 inches, tabs") << QStringList{};
    QTest::newRow("densest") << QStringList{"-w", "0.5", "-l", "0.5"};
    QTest::newRow("red, no tabs, letter")
        << QStringList{"-w", "2", "-l", "5.25", "--no-tabs", "--color", "red", "--paper", "letter"};
    QTest::newRow("landscape, 150 dpi") << QStringList{"--landscape", "--dpi", "150"};
}

// The SVG places one definition of each template, and renders as the PDF does: with
// Qt's renderer and with librsvg, against poppler's cairo output.
void TestSheetFiles::svgRendersAsThePdf() {
    QFETCH(QStringList, choices);
    if (!choices.contains("--paper"))
        choices << "--paper"
                << "a4";
    const QTemporaryDir folder;
    const QString pdf = folder.filePath("sheet.pdf");
    const QString svg = folder.filePath("sheet.svg");
    for (const QString& file : {pdf, svg}) {
        const SheetRun run = RunSheet(QStringList{"--output", file} + choices, NoDisplay());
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

// A name Qt cannot hold as it was given is refused, and nothing is written under another.
void TestSheetFiles::outputNameThatIsNotUtf8() {
    const QTemporaryDir folder;
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.setWorkingDirectory(folder.path());
    process.start("bash",
                  {"-c", R"sh(exec "$0" --output "$(printf 'sheet \377.pdf')")sh", SheetCommand()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    const QByteArray said = process.readAllStandardError();
    // The byte shown as what it is, never passed to the terminal.
    QVERIFY2(said.startsWith("lanternfold-sheet: --output sheet \\xff.pdf: a file name must be "
                             "UTF-8\n"),
             said.constData());
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestSheetFiles::failedWriteKeepsTheEarlierFile() {
    const QTemporaryDir folder;
    const QString path = folder.filePath("keep.png");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("the earlier picture") > 0);
    earlier.close();
    // A disk that takes only 20 KiB more: a file size limit, its signal ignored so that
    // the write fails as on a full disk.
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start("bash", {"-c", R"sh(trap '' XFSZ; ulimit -f 20; exec "$0" "$@")sh",
                           SheetCommand(), "--output", path, "--paper", "a4", "--dpi", "600"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardError(),
             QByteArray("lanternfold-sheet: Stream write error: File too large.\n"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier picture"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"keep.png"});
}

void TestSheetFiles::standardOutput_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("PDF") << "pdf" << QByteArray("%PDF-");
    QTest::newRow("SVG") << "SVG" << QByteArray("<?xml");
    QTest::newRow("PNG") << "png" << QByteArray("\x89PNG");
}

// --output - writes the sheet to a pipe, and says what it did on standard error.
void TestSheetFiles::standardOutput() {
    QFETCH(QString, format);
    QFETCH(QByteArray, start);
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(SheetCommand(), {"-o", "-", "--format", format, "--paper", "a4"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().startsWith(start));
    QCOMPARE(process.readAllStandardError(),
             QByteArray("Wrote 6 cookies (2 across, 3 down) to standard output\n"));
}

void TestSheetFiles::filePaperFromTheSystem_data() {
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
void TestSheetFiles::filePaperFromTheSystem() {
    QFETCH(QString, paperSize);
    QFETCH(QString, paperConf);
    QFETCH(QString, lang);
    QFETCH(QString, pageSize);
    const QTemporaryDir folder;
    QProcessEnvironment env = NoDisplay();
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
    const SheetRun run = RunSheet({"--output", pdf}, env);
    QCOMPARE(run.status, 0);
    const QString text = PdfInfo(pdf);
    QVERIFY2(
        text.contains(QRegularExpression("Page size:\\s+" + QRegularExpression::escape(pageSize))),
        qPrintable(text));
}

// A FIFO or a device node named by --output is written as it is, as cp writes it, and so
// is the pipe that a link to the command's own standard output reaches (its target is
// the kernel's "pipe:[N]", no path); none is replaced by a regular file.
void TestSheetFiles::outputThatIsNoRegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a device node") << "device";
    QTest::newRow("a link to the standard output's pipe") << "pipe";
}

void TestSheetFiles::outputThatIsNoRegularFile() {
    QFETCH(QString, kind);
    const QTemporaryDir folder;
    const QString node = folder.filePath("node");
    const QByteArray path = QFile::encodeName(node);
    QProcess reader;
    if (kind == "fifo") {
        QCOMPARE(mkfifo(path.constData(), 0600), 0);
        reader.start("cat", {node});
        QVERIFY(reader.waitForStarted());
    } else if (kind == "pipe") {
        QVERIFY(QFile::link("/proc/self/fd/1", node));
    } else {
        if (geteuid() != 0)
            QSKIP("a device node of the test's own needs root");
        // The null device's numbers, on a node of the test's own: never a real device.
        QCOMPARE(mknod(path.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    }
    const SheetRun run = RunSheet({"--output", node, "--format", "pdf", "--quiet"}, NoDisplay());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    struct stat after {};
    QCOMPARE(lstat(path.constData(), &after), 0);
    QVERIFY(kind == "fifo"   ? S_ISFIFO(after.st_mode)
            : kind == "pipe" ? S_ISLNK(after.st_mode)
                             : S_ISCHR(after.st_mode));
    if (kind == "pipe")
        QVERIFY2(run.out.startsWith("%PDF-1.4"), qPrintable(run.out.left(40)));
    if (kind == "fifo") {
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY(reader.readAllStandardOutput().startsWith("%PDF-1.4"));
    }
}

// A link that another user planted in a folder that anyone may write to (/tmp) is not
// followed, as the kernel would not follow it: the file it names stays as it was.
void TestSheetFiles::outputLinkPlantedInASharedFolder() {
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

    const SheetRun run = RunSheet({"--output", link}, NoDisplay());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, "lanternfold-sheet: Cannot create file " + link + ": Permission denied.\n");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
}

void TestSheetFiles::standardOutputThatCannotBeWritten_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
}

// What the command writes to standard output is written, or it says it was not.
void TestSheetFiles::standardOutputThatCannotBeWritten() {
    QFETCH(QString, option);
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start("bash", {"-c", R"sh(exec "$0" "$1" >/dev/full)sh", SheetCommand(), option});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QString("lanternfold-sheet: write error: No space left on device\n"));
}

// A PNG that takes seconds (A3 at 1200 dpi in colour, 67 bands, 4 s here) says how far it
// has got on a terminal, in one line redrawn in place and wiped at the end; on a pipe,
// nothing.
void TestSheetFiles::progressOnATerminalOnly() {
    const QTemporaryDir folder;
    const QString program = SheetCommand();
    const QStringList arguments{
        "-o", folder.filePath("big.png"), "--dpi", "1200", "--paper", "a3", "--color", "red"};
    QProcess terminal;
    terminal.setProcessEnvironment(NoDisplay());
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

    const SheetRun piped = RunSheet(arguments, NoDisplay());
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.err, QString());
    QVERIFY(piped.out.startsWith("Wrote 15 cookies"));
}

QTEST_GUILESS_MAIN(TestSheetFiles)
#include "tst_sheet_files.moc"
