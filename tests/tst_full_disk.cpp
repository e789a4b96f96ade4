#include "fakeprintbackend.h"
#include "fc1.h"
#include "homefolder.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/printer.h"
#include "printservice.h"
#include "windowseams.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

namespace {

const QByteArray earlierFile = "the earlier file, which must stay as it was\n";

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small disk of its own, full to the last byte, with an earlier file `name` on it
// (or, with earlier false, none: a file emptied later would free its space). Made before
// the test's home folder, so that HOME is the other one.
class FullDisk {
public:
    explicit FullDisk(const QString& name, bool earlier = true) : name_(name), earlier_(earlier) {}
    // False, with why, when no small disk can be mounted here.
    bool Make(QString& why) {
        if (geteuid() != 0)
            return why = "a small disk of its own needs root to mount", false;
        if (!disk_.mountSmallDisk(64))
            return why = "mount -t tmpfs failed", false;
        QFile file(Path());
        if (earlier_ &&
            (!file.open(QIODevice::WriteOnly) || file.write(earlierFile) != earlierFile.size()))
            return why = "the earlier file cannot be written", false;
        file.close();
        disk_.fillDisk();
        return true;
    }
    QString Folder() const { return disk_.path(); }
    QString Path() const { return disk_.path() + "/" + name_; }
    // What the disk holds besides the filler: the earlier file alone, or nothing else.
    QStringList Names() const {
        QStringList names =
            QDir(disk_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll("filler");
        return names;
    }

private:
    TestHome disk_;
    QString name_;
    bool earlier_;
};

QString sheetProgram() {
    return QCoreApplication::applicationDirPath() + "/../lanternfold-sheet";
}

} // namespace

// Every writer of a file on a full disk: it says so, ends with status 1 (or shows the
// error box), and the earlier file stays byte for byte, with nothing left beside it.
class TestFullDisk : public QObject {
    Q_OBJECT

private slots:
    void sheetCommand_data();
    void sheetCommand();
    void windowPrintToFile();
};

void TestFullDisk::sheetCommand_data() {
    QTest::addColumn<QString>("name");        // the earlier file on the full disk
    QTest::addColumn<QStringList>("options"); // FILE stands for its path
    QTest::addColumn<bool>("printing");       // through the print service; the log is the file
    QTest::newRow("PDF") << "keep.pdf" << QStringList{"--output", "FILE"} << false;
    QTest::newRow("SVG, the densest sheet")
        << "keep.svg" << QStringList{"--output", "FILE", "-w", ".5", "-l", ".5"} << false;
    QTest::newRow("PNG") << "keep.png" << QStringList{"--output", "FILE"} << false;
    QTest::newRow("standard output")
        << "out.pdf" << QStringList{"-o", "-", "--format", "pdf"} << false;
    QTest::newRow("the log") << "_~PrtCookies.Txt" << QStringList{} << true;
}

void TestFullDisk::sheetCommand() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(bool, printing);
    if (printing)
        REQUIRE_PRINT_SERVICE();
    const bool toStandardOutput = options.contains("-");
    FullDisk disk(name, !toStandardOutput);
    QString why;
    if (!disk.Make(why))
        QSKIP(qPrintable(why));
    for (QString& option : options)
        option.replace("FILE", disk.Path());

    QProcess sheet;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", printing ? disk.Folder() : QDir::tempPath());
    sheet.setProcessEnvironment(env);
    if (toStandardOutput)
        sheet.setStandardOutputFile(disk.Path(), QIODevice::Truncate);
    sheet.start(sheetProgram(), options);
    QVERIFY(sheet.waitForFinished(120000));
    // The sheet printed without its log is not a sheet to print again: a status of its own.
    QCOMPARE(sheet.readAllStandardError(),
             printing ? QByteArray("lanternfold-sheet: the sheet was printed, but its log could "
                                   "not be written: Stream write error: No space left on "
                                   "device.\n")
                      : QByteArray("lanternfold-sheet: Stream write error: No space left on "
                                   "device.\n"));
    QCOMPARE(sheet.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sheet.exitCode(), printing ? 3 : 1);
    // A file is replaced only once whole; standard output is the shell's to empty.
    QCOMPARE(contents(disk.Path()), toStandardOutput ? QByteArray() : earlierFile);
    QCOMPARE(disk.Names(), QStringList{name});
}

// The window's Print to File (PDF) onto the full disk: the error box says why, and the
// earlier PDF and the earlier log stay as they were.
void TestFullDisk::windowPrintToFile() {
    FullDisk disk("keep.pdf");
    QString why;
    if (!disk.Make(why))
        QSKIP(qPrintable(why));
    const TestHome home;
    home.writeLog(previousLog);
    WindowSeams seams;
    QStringList shown;
    seams.UseErrorBox([&](const std::string& text, const std::string&) {
        shown << QString::fromStdString(text);
    });
    InstallFakeService({{"Office Laser", 600, 600, 4800, 6400}}, "Office Laser");
    TForm1 form;
    form.show();
    Printer().UseFile(std::make_unique<FileBackend>("PDF", disk.Path().toStdString(),
                                                    *PaperNamed("A4"), 300, OpenPdfFile));
    form.PrintButton->click();
    QCOMPARE(shown, QStringList{"Stream write error."});
    QCOMPARE(contents(disk.Path()), earlierFile);
    QCOMPARE(disk.Names(), QStringList{"keep.pdf"});
    QCOMPARE(home.readLog(), previousLog);
}

QTEST_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
