/*
 * Drives the main window with synthetic key presses and focus moves, then checks texts, step
 * positions, the focus widget and grabbed images. The form comes from makeForm(), and tests that
 * depend on focus mostly activate the window and wait for the focus to arrive before sending keys.
 * Dialogs are answered by stubs set through seams_ and print jobs land in service_, so a key can
 * be followed to the document or log line it causes. The size tests share one scale: a position
 * counts sixteenths of an inch, so 48 reads 3.000 and the upper end, 128, reads 8.000.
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

#include <QtTest>

// The window by the keyboard: the tab order, the focus that every control shows, Enter
// and the arrow keys, through real widgets on the offscreen platform.
class TestFc1Keyboard : public FormTestCase {
    Q_OBJECT

private slots:
    void tabOrder();
    void exitHasTheFocus();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusFrameShowsFromTheStart();
    void tabLeavesTheAdPanel();
    void everyControlShowsItsFocus();
    void sizeSteps();
    void sizeStepsStopAtTheEnds();
    void sizeByKeyboardAlone();
    void upDownShowsItsFocus();
};

// Qt's focus chain is a ring, so the walk starts at ExitButton and ends when it comes round to it
// again. The chain does not skip hidden widgets, which is why ContinueButton and TypeRadioGroup
// both appear although they are not shown on the same screen.
void TestFc1Keyboard::tabOrder() {
    makeForm();
    QStringList chain;
    QWidget* w = form_->ExitButton;
    do {
        // Keeps direct children of the form that take Tab focus. Inner widgets, such as the
        // viewport of a text box, are also in the ring and would otherwise add entries.
        if (w->parentWidget() == form_.get() && (w->focusPolicy() & Qt::TabFocus))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form_->ExitButton);
    QCOMPARE(chain.join(' '), QString("ExitButton PrintButton WEdit HEdit PrinterSetupButton "
                                      "TagsAcrossEdit TagsDownEdit AdRE ContinueButton "
                                      "TypeRadioGroup InfoRichEdit HoleCB1 "
                                      "SelectPrintColorButton"));
}

// Activation can reach the window through the event loop, so the focus is polled for rather than
// compared once. Space then presses the button, which hides the form.
void TestFc1Keyboard::exitHasTheFocus() {
    makeForm();
    QApplication::setActiveWindow(form_.get());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->ExitButton));
    QTest::keyClick(form_->ExitButton, Qt::Key_Space);
    QVERIFY(!form_->isVisible());
}

// Return and the keypad's Enter are different key codes in Qt, so the rows use both; a handler
// that knew just one of them would fail here.
void TestFc1Keyboard::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("Exit, Return") << "ExitButton" << int(Qt::Key_Return);
    QTest::newRow("Exit, keypad Enter") << "ExitButton" << int(Qt::Key_Enter);
    QTest::newRow("Print") << "PrintButton" << int(Qt::Key_Return);
    QTest::newRow("Printer Setup") << "PrinterSetupButton" << int(Qt::Key_Enter);
    QTest::newRow("Select Print Color") << "SelectPrintColorButton" << int(Qt::Key_Return);
    QTest::newRow("Continue") << "ContinueButton" << int(Qt::Key_Return);
}

void TestFc1Keyboard::enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    makeForm();
    bool setupShown = false;
    bool colourShown = false;
    // The comma expression sets the flag and then yields false, so the stub records that the
    // dialog was asked for and answers it with Cancel.
    seams_->UsePrinterSetup([&](QWidget*) { return setupShown = true, false; });
    seams_->UseColourDialog([&](TColor&) { return colourShown = true, false; });
    // A hidden button cannot hold the focus, so Print is pressed first to bring up the screen that
    // has Continue.
    if (button == "ContinueButton")
        form_->PrintButton->click();
    auto* target = form_->findChild<QPushButton*>(button);
    QApplication::setActiveWindow(form_.get());
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(target));
    // Counted after the preparing click above, so the Print row measures the one document that its
    // own key adds.
    const int documents = int(service_->documents.size());
    // A real keypad Enter carries the keypad modifier, and the synthetic one has to carry it too
    // to look the same to the handler.
    QTest::keyClick(target, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    if (button == "ExitButton")
        QVERIFY(!form_->isVisible());
    else if (button == "PrintButton")
        QCOMPARE(int(service_->documents.size()), documents + 1);
    else if (button == "PrinterSetupButton")
        QVERIFY(setupShown);
    else if (button == "SelectPrintColorButton")
        QVERIFY(colourShown);
    else
        QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
}

// Styles can leave out the focus frame until the window is marked as used by keyboard, which Qt
// does at the first Tab. The attribute must therefore be set from the start, and the first image
// is taken before a key is sent.
void TestFc1Keyboard::focusFrameShowsFromTheStart() {
    makeForm();
    QApplication::setActiveWindow(form_.get());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->ExitButton));
    QVERIFY(form_->testAttribute(Qt::WA_KeyboardFocusChange));
    const QImage focused = form_->ExitButton->grab().toImage();
    // The same button once the focus has moved on.
    QTest::keyClick(form_->ExitButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->PrintButton));
    QVERIFY(form_->ExitButton->grab().toImage() != focused);
}

// The panel is a text box, and one that took Tab as input would hold the focus and gain a tab
// character. Reaching Continue rules out the first, the unchanged text the second.
void TestFc1Keyboard::tabLeavesTheAdPanel() {
    makeForm();
    form_->PrintButton->click();
    QApplication::setActiveWindow(form_.get());
    form_->PrintButton->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->PrintButton));
    const QString text = form_->AdRE->toPlainText();
    // The limit of 20 ends the loop if the focus is trapped; the comparison after it then fails
    // instead of the test hanging.
    for (int i = 0; i < 20 && QApplication::focusWidget() != form_->ContinueButton; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->ContinueButton));
    QCOMPARE(form_->AdRE->toPlainText(), text);
    QTest::keyClick(form_->ContinueButton, Qt::Key_Space);
    QCOMPARE(VisibleControls(*form_).join(' '), InfoScreen);
    // The focus stays on a control that shows it, not in the instructions that came back.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->PrintButton));
}

// Every control that the keyboard reaches shows that it has the focus (the instructions
// box: a caret in its text), on the first screen and on the one after Print.
void TestFc1Keyboard::everyControlShowsItsFocus() {
    makeForm();
    QApplication::setActiveWindow(form_.get());
    QStringList unseen;
    for (const bool afterPrint : {false, true}) {
        if (afterPrint)
            form_->PrintButton->click();
        for (QWidget* control : form_->findChildren<QWidget*>()) {
            // Wider than the filter in tabOrder: controls that take the focus by click alone count
            // too. Hidden controls are left for the pass in which they show, and one with a focus
            // proxy is skipped because the focus would go to another widget.
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisible() ||
                control->focusProxy() || control->parentWidget() != form_.get())
                continue;
            form_->ExitButton->setFocus(Qt::TabFocusReason);
            // The focus has to rest elsewhere for the first image, so ExitButton, the usual
            // resting place, needs a different one for its own turn.
            if (control == form_->ExitButton)
                form_->PrintButton->setFocus(Qt::TabFocusReason);
            const QImage unfocused = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            // A control fails if it did not get the focus or if its picture stayed the same. Names
            // are collected so that one run reports them together.
            if (QApplication::focusWidget() != control || control->grab().toImage() == unfocused)
                unseen << control->objectName();
        }
    }
    QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(", ")));
}

// The page height is set before the form is made because the counts are worked out as it opens. At
// 600 dpi 3.000 in is 1800 dots, and 5400 / 1800 = 3; one step up gives 1837 dots, and 5400 / 1837
// leaves 2 whole cookies.
void TestFc1Keyboard::sizeSteps() {
    service_->find("Office Laser")->pageHeight = 5400; // 3.000 in: 3 down; 3.062 in: 2 down
    makeForm();
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 3"));
    form_->WUpDown->UpButton()->click();
    QCOMPARE(form_->WUpDown->Position(), 49);
    // 49 / 16 is 3.0625 and is shown cut to three decimals, not rounded; likewise 47 / 16 = 2.9375
    // reads 2.937 below.
    QCOMPARE(form_->WEdit->text(), QString("3.062"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 2"));
    form_->WUpDown->DownButton()->click();
    QCOMPARE(form_->WEdit->text(), QString("3.000"));

    // The keyboard steps a size control that has the focus.
    form_->HUpDown->setFocus();
    QTest::keyClick(form_->HUpDown, Qt::Key_Down);
    QCOMPARE(form_->HEdit->text(), QString("2.937"));
    QTest::keyClick(form_->HUpDown, Qt::Key_Up);
    QCOMPARE(form_->HEdit->text(), QString("3.000"));
    QVERIFY(shown_.isEmpty());
}

void TestFc1Keyboard::sizeStepsStopAtTheEnds() {
    makeForm();
    // 80 clicks take the position from 48 to 128.
    for (int i = 48; i < 128; ++i)
        form_->WUpDown->UpButton()->click();
    QCOMPARE(form_->WEdit->text(), QString("8.000"));
    // The step handler rewrites this box, so a marker that survives shows that the handler did not
    // run.
    form_->WEdit->setText("marker");
    form_->WUpDown->UpButton()->click(); // at 128: no step, no handler
    QCOMPARE(form_->WUpDown->Position(), 128);
    QCOMPARE(form_->WEdit->text(), QString("marker"));

    // The lower end is 8, half an inch. It is tried by key and by button, since both must stop
    // there.
    form_->HUpDown->SetPosition(8);
    form_->HEdit->setText("marker");
    QTest::keyClick(form_->HUpDown, Qt::Key_Down);
    form_->HUpDown->DownButton()->click();
    QCOMPARE(form_->HUpDown->Position(), 8);
    QCOMPARE(form_->HEdit->text(), QString("marker"));
}

void TestFc1Keyboard::sizeByKeyboardAlone() {
    service_->find("Office Laser")->pageHeight = 5400; // 3.125 in at 600 dpi: 2 down
    makeForm();
    // From Exit, Tab twice reaches the width box.
    QTest::keyClick(form_.get(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->WEdit);
    // Three steps up and one down from 48 give 50, and 50 / 16 = 3.125. That is 1875 dots, of
    // which 5400 hold 2.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(form_->WEdit, key);
    QCOMPARE(form_->WUpDown->Position(), 50);
    QCOMPARE(form_->WEdit->text(), QString("3.125"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 2"));
    // Page Down moves by a single step here, the same as the arrow: 50 to 49.
    QTest::keyClick(form_->WEdit, Qt::Key_PageDown);
    QCOMPARE(form_->WEdit->text(), QString("3.062"));

    // The length box steps the length, and only it.
    QTest::keyClick(form_->WEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->HEdit);
    QTest::keyClick(form_->HEdit, Qt::Key_PageUp);
    QCOMPARE(form_->HEdit->text(), QString("3.062"));
    QCOMPARE(form_->WEdit->text(), QString("3.062"));

    // At the end of the range the key changes nothing and runs no handler.
    form_->HUpDown->SetPosition(128);
    // Written by hand to agree with position 128, since the log further down is expected to show
    // this length.
    form_->HEdit->setText("8.000");
    form_->TagsAcrossEdit->setText("marker");
    QTest::keyClick(form_->HEdit, Qt::Key_Up);
    QCOMPARE(form_->HUpDown->Position(), 128);
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("marker"));
    // A modified arrow is the edit box's own (it selects), not a step.
    QTest::keyClick(form_->HEdit, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(form_->HUpDown->Position(), 128);

    // Back to Print and press it: the log holds the size set by keys.
    QTest::keyClick(form_->HEdit, Qt::Key_Backtab);
    QTest::keyClick(form_->WEdit, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form_->PrintButton);
    QTest::keyClick(form_->PrintButton, Qt::Key_Space);
    QVERIFY(shown_.isEmpty());
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    // The log is read by line index, so a line added above these two in the log shifts them. In
    // dots, 3.0625 in x 600 is 1837.5, cut to 1837, and 8 in x 600 is 4800.
    QCOMPARE(lines[5], QString("Cookie size in inches is W =3.062 L =8.000"));
    QCOMPARE(lines[6], QString("Cookie size in dots is W =1837 L =4800"));
}

void TestFc1Keyboard::upDownShowsItsFocus() {
    makeForm();
    const QImage before = form_->WUpDown->grab().toImage();
    // A mouse event is needed because click() on a button does not move the focus. The key press
    // afterwards steps back to 3.000, so the control ends at the position it had in the first
    // image.
    QTest::mouseClick(form_->WUpDown->UpButton(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form_->WUpDown);
    QCOMPARE(form_->WEdit->text(), QString("3.062"));
    QTest::keyClick(form_->WUpDown, Qt::Key_Down);
    QCOMPARE(form_->WEdit->text(), QString("3.000"));
    // The frame round the arrows is the only difference.
    QVERIFY(form_->WUpDown->grab().toImage() != before);
}

QTEST_MAIN(TestFc1Keyboard)
#include "tst_fc1_keyboard.moc"
