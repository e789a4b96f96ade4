/*
 * Declares the window class and the global pointer through which other code reaches it. The
 * controls are public, so code outside the class can set positions, call the handlers and press
 * buttons just as a user would. Code that sets a position itself calls the matching click handler
 * to bring the texts up to date.
 */
#pragma once

#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

// The program's one window: the information screen with its controls, and the
// printing screen where the ad panel covers them while a sheet prints.
class TForm1 : public QWidget {
public:
    TForm1();
    ~TForm1() override;

    // These pointers have no initial value; they may be used once createControls and createDialogs
    // have run. The form's child controls are deleted by Qt, not through these pointers.
    QLabel* Image1;
    TButton* ExitButton;
    TButton* PrintButton;
    TPrinterSetupDialog* PrinterSetupDialog1;
    TStatusBar* StatusBar1;
    QLabel* StaticText1;
    QLabel* StaticText2;
    QLineEdit* WEdit;
    TUpDown* WUpDown;
    QLabel* StaticText3;
    QLineEdit* HEdit;
    TUpDown* HUpDown;
    TButton* PrinterSetupButton;
    QLineEdit* TagsAcrossEdit;
    QLineEdit* TagsDownEdit;
    QTextEdit* AdRE;
    TButton* ContinueButton;
    TRadioGroup* TypeRadioGroup;
    QTextEdit* InfoRichEdit;
    QCheckBox* HoleCB1;
    TColorDialog* ColorDialog1;
    TButton* SelectPrintColorButton;

    void ExitButtonClick(QObject* Sender);
    void PrintButtonClick(QObject* Sender);
    void WUpDownClick(QObject* Sender, TUDBtnType Button);
    void HUpDownClick(QObject* Sender, TUDBtnType Button);
    void PrinterSetupButtonClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void ContinueButtonClick(QObject* Sender);
    void SelectPrintColorButtonClick(QObject* Sender);

    void ShowCookieCounts();
    void FillAdText();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void nameForScreenReaders();
    void createDialogs();
    void connectHandlers();
    void setTabOrder();
    void onClick(TButton* button, void (TForm1::*handler)(QObject*));

    // These own the dialogs; PrinterSetupDialog1 and ColorDialog1 merely borrow them.
    std::unique_ptr<TPrinterSetupDialog> printerSetupDialog_;
    std::unique_ptr<TColorDialog> colorDialog_;
};

// Null before the form is constructed and after it is destroyed.
extern TForm1* Form1;
