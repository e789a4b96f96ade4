#include "fakeprintbackend.h"
#include "fc1.h"
#include "homefolder.h"
#include "platform/core/printer.h"
#include "sheetjob.h"

#include <QtTest>

// The sheet command and the window's Print agree: the same choices draw the same
// page and write the same log.
class TestSheetWindow : public QObject {
    Q_OBJECT

private slots:
    // The test's printer goes however a row ends, failed or not.
    void cleanup() { SetPrinter(nullptr); }
    void sameChoicesSameSheet_data();
    void sameChoicesSameSheet();
};

void TestSheetWindow::sameChoicesSameSheet_data() {
    QTest::addColumn<int>("width");  // sixteenths
    QTest::addColumn<int>("length"); // sixteenths
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<TColor>("colour");
    QTest::newRow("default") << 48 << 48 << true << clBlack;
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
    for (int p = 48; p != width; p += width > p ? 1 : -1)
        form.WUpDown->Step(width > p ? btNext : btPrev);
    for (int p = 48; p != length; p += length > p ? 1 : -1)
        form.HUpDown->Step(length > p ? btNext : btPrev);
    form.HoleCB1->setChecked(tabs);
    Printer().Canvas().Pen().SetColor(colour);
    form.PrintButton->click();
    const QByteArray windowLog = home.readLog();

    SheetOptions options;
    options.widthPosition = std::int16_t(width);
    options.lengthPosition = std::int16_t(length);
    options.printTabs = tabs;
    options.colour = colour;
    PrintSheet(options);

    QCOMPARE(int(service->documents.size()), 2);
    const QPicture& fromWindow = service->documents[0].page;
    const QPicture& fromCommand = service->documents[1].page;
    QVERIFY(fromWindow.size() > 0);
    QCOMPARE(QByteArray(fromCommand.data(), int(fromCommand.size())),
             QByteArray(fromWindow.data(), int(fromWindow.size())));
    QCOMPARE(home.readLog(), windowLog);
}

QTEST_MAIN(TestSheetWindow)
#include "tst_sheet_window.moc"
