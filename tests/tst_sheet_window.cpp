/*
 * Each data row is printed twice, first by clicking Print on a real TForm1 and then by handing the
 * same choices to the sheet command's own function, and the two results are compared byte for
 * byte. One test compares the pages that reach a fake print service and the logs, the other the
 * files written as PDF, SVG or PNG. Both runs share one process and one TestHome, so the window's
 * results are kept apart by a copy, an index or a file name. Error box texts gather in a list that
 * must still be empty after the click.
 */
#include "fakeprintbackend.h"
#include "fc1.h"
#include "homefolder.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/printer.h"
#include "sheetjob.h"
#include "windowseams.h"

#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so a caller must rule out empty contents before it
// takes two equal results as agreement.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any format other than "pdf" and "svg" gets the PNG maker.
FileBackend::DocumentMaker makerOf(const QString& format) {
    return format == "pdf" ? OpenPdfFile : format == "svg" ? OpenSvgFile : OpenPngFile;
}

// The window, made as the sheet's choices set it.
void choose(TForm1& form, int width, int length, bool tabs) {
    // Counts along with the control from 48, so the form must be newly made and still stand there.
    // A width of 40 gives eight btPrev steps, 49 gives one btNext, and 48 none.
    for (int p = 48; p != width; p += width > p ? 1 : -1)
        form.WUpDown->Step(width > p ? btNext : btPrev);
    for (int p = 48; p != length; p += length > p ? 1 : -1)
        form.HUpDown->Step(length > p ? btNext : btPrev);
    form.HoleCB1->setChecked(tabs);
}

} // namespace

// The sheet command and the window's Print agree: the same choices draw the same
// page and write the same log.
class TestSheetWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        shown_.clear();
        seams_ = std::make_unique<WindowSeams>();
        // The box's text is recorded, so a failed print shows up in the comparison with an empty
        // list.
        seams_->UseErrorBox([this](const std::string& text, const std::string&) {
            shown_ << QString::fromStdString(text);
        });
    }
    // The test's printer and error box go however a row ends, failed or not.
    void cleanup() { seams_.reset(); }
    void sameChoicesSameSheet_data();
    void sameChoicesSameSheet();
    void sameChoicesSameFile_data();
    void sameChoicesSameFile();

private:
    std::unique_ptr<WindowSeams> seams_;
    QStringList shown_;
};

void TestSheetWindow::sameChoicesSameSheet_data() {
    QTest::addColumn<int>("width");  // sixteenths
    QTest::addColumn<int>("length"); // sixteenths
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<TColor>("colour");
    QTest::newRow("default") << 48 << 48 << true << clBlack;
    // Sixteenths of an inch: 40 / 16 = 2.5 and 49 / 16 = 3.0625.
    QTest::newRow("2.5 by 3.0625, no tabs, blue") << 40 << 49 << false << clBlue;
    QTest::newRow("smallest") << 8 << 8 << true << clRed;
}

void TestSheetWindow::sameChoicesSameSheet() {
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(bool, tabs);
    QFETCH(TColor, colour);
    TestHome home;
    auto service = InstallFakeService({{"Office Laser", 600, 600, 4800, 6400}}, "Office Laser");

    TForm1 form;
    form.show();
    choose(form, width, length, tabs);
    Printer().Canvas().Pen().SetColor(colour);
    form.PrintButton->click();
    QCOMPARE(shown_, QStringList());
    // Read before PrintSheet runs, because the second run's log is read through the same home.
    const QByteArray windowLog = home.readLog();

    SheetOptions options;
    options.widthPosition = std::int16_t(width);
    options.lengthPosition = std::int16_t(length);
    options.printTabs = tabs;
    options.colour = colour;
    PrintSheet(options);

    // The count is checked before either document is indexed; the window printed first, so its
    // page is 0.
    QCOMPARE(int(service->documents.size()), 2);
    const QPicture& fromWindow = service->documents[0].page;
    const QPicture& fromCommand = service->documents[1].page;
    // Two empty pages would compare equal.
    QVERIFY(fromWindow.size() > 0);
    QCOMPARE(QByteArray(fromCommand.data(), int(fromCommand.size())),
             QByteArray(fromWindow.data(), int(fromWindow.size())));
    // Equal only if the second run's log replaces the first; one appended to it would differ.
    QCOMPARE(home.readLog(), windowLog);
}

void TestSheetWindow::sameChoicesSameFile_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");  // sixteenths
    QTest::addColumn<int>("length"); // sixteenths
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<TColor>("colour");
    QTest::addColumn<int>("dpi");
    QTest::newRow("PDF, default") << "pdf" << 48 << 48 << true << clBlack << 300;
    QTest::newRow("PDF, smallest, red, 600 dpi") << "pdf" << 8 << 8 << true << clRed << 600;
    QTest::newRow("SVG, 2.5 by 3.0625, no tabs") << "svg" << 40 << 49 << false << clBlue << 300;
    QTest::newRow("PNG, smallest") << "png" << 8 << 8 << true << clBlack << 150;
}

// The window printing to a file printer and the sheet command writing that file.
void TestSheetWindow::sameChoicesSameFile() {
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, length);
    QFETCH(bool, tabs);
    QFETCH(TColor, colour);
    QFETCH(int, dpi);
    TestHome home;
    InstallFakeService({{"Office Laser", 600, 600, 4800, 6400}}, "Office Laser");
    const QString fromWindow = home.path() + "/window." + format;
    const QString fromCommand = home.path() + "/command." + format;

    TForm1 form;
    form.show();
    choose(form, width, length, tabs);
    Printer().UseFile(
        std::make_unique<FileBackend>(format.toUpper().toStdString(), fromWindow.toStdString(),
                                      *PaperNamed("A4"), dpi, makerOf(format)));
    Printer().Canvas().Pen().SetColor(colour);
    form.PrintButton->click();
    QCOMPARE(shown_, QStringList());

    SheetOptions options;
    options.widthPosition = std::int16_t(width);
    options.lengthPosition = std::int16_t(length);
    options.printTabs = tabs;
    options.colour = colour;
    options.output = fromCommand.toStdString();
    // Must name the same paper as the window's backend above, as dpi must match too.
    options.paper = "a4";
    options.dpi = dpi;
    WriteSheet(options);

    const QByteArray windowFile = contents(fromWindow);
    QVERIFY(windowFile.size() > 0);
    // Byte equality leaves no room for anything that varies between runs, such as the output's
    // name or a time of writing.
    QVERIFY(contents(fromCommand) == windowFile);
}

QTEST_MAIN(TestSheetWindow)
#include "tst_sheet_window.moc"
