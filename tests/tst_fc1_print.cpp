/*
 * Presses the window's print, setup and colour buttons and checks what reaches a fake print
 * service, the log and the screen. A test sets up service_ and the dialog stubs in seams_, clicks,
 * and then reads service_->documents, shown_ for error messages and the control texts. Some tests
 * act while a job is still running, through a callback of the service or through zero timers
 * queued before the click. The setup stubs change the printer or service from inside the dialog
 * call, so a new count shows that the form read the metrics after the dialog closed.
 */
#include "fakeprintbackend.h"
#include "fc1.h"
#include "fc1texts.h"
#include "formtestcase.h"
#include "homefolder.h"
#include "metrics.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "prt.h"
#include "windowseams.h"

#include <QDialogButtonBox>
#include <QtTest>

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a paint event and 0 for another type. Returning false passes
        // the event on, so the widget still paints itself.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// Printing from the window, its printer setup and its pen colour, through real widgets on
// the offscreen platform, printing to a fake service.
class TestFc1Print : public FormTestCase {
    Q_OBJECT

private slots:
    void printThenContinue();
    void printPaintsThePanelBeforeTheJob();
    void commandsWhileTheJobIsHandedOver();
    void closeWhileTheJobIsHandedOver();
    void printerSetup();
    void printerSetupDialogConfirmsWithOk();
    void selectPrintColor();
    void noPrinter();
};

// The first job and the two repeated ones make three documents. The repeat without Continue in
// between checks that Print also works while the panel is up.
void TestFc1Print::printThenContinue() {
    makeForm();
    form_->PrintButton->click();
    QVERIFY(shown_.isEmpty());
    QCOMPARE(VisibleControls(*form_).join(' '),
             QString("Image1 ExitButton PrintButton StatusBar1 StaticText1 StaticText2 WEdit "
                     "WUpDown StaticText3 HEdit HUpDown PrinterSetupButton TagsAcrossEdit "
                     "TagsDownEdit AdRE ContinueButton"));
    // The older controls still count as visible in the list above because the panel lies over them
    // rather than hiding them.
    QCOMPARE(form_->AdRE->geometry(), QRect(0, 0, 592, 368));
    QCOMPARE(int(service_->documents.size()), 1);
    QVERIFY(home_->readLog().startsWith("Office Laser\r\nStandard\r\n"));

    form_->ContinueButton->click();
    QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
    // Print works from either screen, as often as asked.
    form_->PrintButton->click();
    form_->PrintButton->click();
    QCOMPARE(int(service_->documents.size()), 3);
    QVERIFY(!form_->TypeRadioGroup->isVisibleTo(form_.get()));
}

void TestFc1Print::printPaintsThePanelBeforeTheJob() {
    makeForm();
    PaintCounter panel;
    PaintCounter continueButton;
    // A scroll area's contents are painted on its viewport, so the filter goes there; on AdRE
    // itself it would miss them.
    form_->AdRE->viewport()->installEventFilter(&panel);
    form_->ContinueButton->installEventFilter(&continueButton);
    bool paintedFirst = false;
    // The whole printing screen, the Continue button below the panel included.
    service_->whileFinishing = [&] {
        // Read while the job is finishing: paint events that come after the click has returned do
        // not count.
        paintedFirst = panel.paints > 0 && continueButton.paints > 0;
    };
    // No event loop runs between the click and the job: only an immediate repaint shows.
    Printer().SetOnAbortCheck([] { return true; });
    form_->PrintButton->click();
    QVERIFY(paintedFirst);
}

// The zero timers cannot fire before the click below, as no events are processed in between; they
// run once the job lets events through. The second Print is refused with a message and adds no
// document, while Continue is carried out and the job still finishes.
void TestFc1Print::commandsWhileTheJobIsHandedOver() {
    makeForm();
    // Keys and clicks that arrive while the page is handed over to the service.
    QTimer::singleShot(0, form_->PrintButton, [this] { form_->PrintButton->click(); });
    QTimer::singleShot(0, form_->ContinueButton, [this] { form_->ContinueButton->click(); });
    form_->PrintButton->click();

    QCOMPARE(shown_.size(), 1);
    QCOMPARE(lastError(), QString("Printing in progress."));
    QCOMPARE(int(service_->documents.size()), 1);
    QVERIFY(service_->documents.front().finished);
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
    QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
}

// Closing in the middle of a job hides the form but must not cut the job short, so the log still
// has to end with its last line.
void TestFc1Print::closeWhileTheJobIsHandedOver() {
    makeForm();
    QTimer::singleShot(0, form_->ExitButton, [this] { form_->ExitButton->click(); });
    form_->PrintButton->click();
    QVERIFY(!form_->isVisible());
    QVERIFY(home_->readLog().endsWith("Printing done.\r\n"));
}

void TestFc1Print::printerSetup() {
    makeForm();
    // Cancel still reads the metrics again and rewrites the counts.
    seams_->UsePrinterSetup([this](QWidget*) {
        // 7200 dots at 600 dpi hold 4 cookies of 1800 dots.
        service_->find("Office Laser")->pageWidth = 7200;
        ++service_->generation;
        return false;
    });
    form_->PrinterSetupButton->click();
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 4"));

    // OK with another printer: its metrics and counts.
    seams_->UsePrinterSetup([](QWidget*) {
        Printer().SetPrinterIndex(1);
        return true;
    });
    form_->PrinterSetupButton->click();
    // Photo has 300 dpi, so a 3 inch cookie takes 900 dots. The divisions give 5.33 and 7.11, and
    // the fractions are dropped.
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 5")); // 4800 / 900
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 7"));     // 6400 / 900
    form_->PrintButton->click();
    QCOMPARE(service_->documents.back().printer, std::string("Photo"));

    // A failed refresh leaves the counts as they were.
    seams_->UsePrinterSetup([this](QWidget*) {
        // The dialog is confirmed, but the printer fails afterwards when its metrics are read. The
        // user gets the message and the counts of the last good read stay.
        service_->find("Photo")->handleFails = true;
        return true;
    });
    form_->PrinterSetupButton->click();
    QCOMPARE(lastError(), QString("Printer selected is not valid."));
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 5"));
}

// Runs the real dialog, with no stub installed. Execute() blocks in its own event loop, so the
// timer must be queued first: it fires inside that loop, collects the button texts without their
// mnemonic marks and sends Escape, without which Execute() would not return.
void TestFc1Print::printerSetupDialogConfirmsWithOk() {
    makeForm();
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons())
                buttons << button->text().remove('&');
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!form_->PrinterSetupDialog1->Execute());
    QVERIFY2(buttons.contains("OK"), qPrintable(buttons.join(", ")));
    QVERIFY(!buttons.contains("Print"));
}

void TestFc1Print::selectPrintColor() {
    makeForm();
    QList<TColor> opened;
    // The colour argument works both ways: it comes in as the one the dialog opens on and goes out
    // as the choice. The second call must therefore open on blue, and its green is dropped because
    // it answers false.
    seams_->UseColourDialog([&](TColor& colour) {
        opened << colour;
        colour = clBlue;
        return true;
    });
    form_->SelectPrintColorButton->click();
    seams_->UseColourDialog([&](TColor& colour) {
        opened << colour;
        colour = clGreen;
        return false; // Cancel
    });
    form_->SelectPrintColorButton->click();
    QCOMPARE(opened, (QList<TColor>{clBlack, clBlue}));

    // The colour holds for every sheet of the run, also after a change of printer.
    form_->PrintButton->click();
    seams_->UsePrinterSetup([](QWidget*) {
        Printer().SetPrinterIndex(1);
        return true;
    });
    form_->PrinterSetupButton->click();
    form_->PrintButton->click();
    QCOMPARE(int(service_->documents.size()), 2);
    for (const FakeDocument& document : service_->documents) {
        const QSet<QRgb> colours = InkColours(document);
        QVERIFY(!colours.isEmpty());
        // Smoothed edges blend blue with white, for example 128, 128, 255, so full blue with equal
        // red and green is accepted. Black or green ink would fail on its blue value.
        for (const QRgb c : colours)
            QVERIFY2(qBlue(c) == 255 && qRed(c) == qGreen(c), qPrintable(QString::number(c, 16)));
    }
}

// The empty service is installed before the form is made, so the form already opens without a
// printer. It reports that once and stays usable, and the count boxes keep their initial texts
// because nothing was worked out.
void TestFc1Print::noPrinter() {
    InstallFakeService({}, "");
    makeForm();
    QCOMPARE(shown_.size(), 1);
    QCOMPARE(lastError(), QString("There is no default printer currently selected."));
    QCOMPARE(shown_.last().caption, QString::fromStdString(Application().Title()));
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("TagsAcrossEdit"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("TagsDownEdit"));
    QVERIFY(form_->AdRE->toPlainText().isEmpty());
    QVERIFY(form_->isVisible());

    form_->WUpDown->UpButton()->click();
    // The width is updated even though the count that follows from it fails with the error below.
    QCOMPARE(form_->WEdit->text(), QString("3.062"));
    QCOMPARE(lastError(), QString("Division by zero."));
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("TagsAcrossEdit"));

    form_->PrintButton->click();
    QCOMPARE(lastError(), QString("There is no default printer currently selected."));
    // Print switches to the panel even when the job cannot start, so Continue has to lead back
    // from there.
    QVERIFY(form_->AdRE->isVisible());
    form_->ContinueButton->click();
    QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
}

QTEST_MAIN(TestFc1Print)
#include "tst_fc1_print.moc"
