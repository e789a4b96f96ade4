#include "fc1.h"
#include "homefolder.h"
#include "platform/application.h"
#include "platform/cupsbackend.h"
#include "platform/printer.h"
#include "printservice.h"
#include "prt.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QtTest>

namespace {

// Answers the printer setup dialog that is about to open: picks printer (when not
// empty) in its printer list, then presses OK, or Cancel when printer is empty.
void answerPrinterSetup(const QString& printer, QString& failure) {
    QTimer::singleShot(0, [printer, &failure] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            failure = "no print dialog";
            return;
        }
        if (printer.isEmpty()) {
            dialog->reject();
            return;
        }
        for (QComboBox* list : dialog->findChildren<QComboBox*>()) {
            const int index = list->findText(printer);
            if (index >= 0) {
                list->setCurrentIndex(index);
                dialog->accept();
                return;
            }
        }
        failure = "no printer list with " + printer;
        dialog->reject();
    });
}

} // namespace

// The window's Printer Setup through Qt's own print dialog on the private scheduler.
class TestFc1Cups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        REQUIRE_PRINT_SERVICE();
        QVERIFY(print_service::AddPdfPrinter("Second"));
        QVERIFY(print_service::Lpadmin({"-p", "Second", "-o", "PageSize=Letter"}));
    }
    void init();
    void cleanup();
    void printerSetupChoosesAnotherPrinter();
    void printerSetupCancelKeepsThePrinter();

private:
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<TForm1> form_;
    QStringList errors_;
};

void TestFc1Cups::init() {
    print_service::Use(print_service::WithPdfPrinter);
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
    SetErrorBoxShow([this](const std::string& text, const std::string&) {
        errors_ << QString::fromStdString(text);
    });
    home_ = std::make_unique<TestHome>();
    form_ = std::make_unique<TForm1>();
    form_->show();
    // A4 at 300 dpi: 2479 x 3508 dots hold 2 x 3 cookies of 3 inches.
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 2"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 3"));
}

void TestFc1Cups::cleanup() {
    form_.reset();
    SetErrorBoxShow({});
    SetPrinter(nullptr);
    home_.reset();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("; ")));
}

void TestFc1Cups::printerSetupChoosesAnotherPrinter() {
    QString failure;
    answerPrinterSetup("Second", failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(PrtName, std::string("Second"));
    // Letter at 300 dpi: 2550 x 3300 dots.
    QCOMPARE(PrtPageWidth, 2550);
    QCOMPARE(PrtPageHeight, 3300);
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 2"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 3"));
}

void TestFc1Cups::printerSetupCancelKeepsThePrinter() {
    QString failure;
    answerPrinterSetup("", failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(PrtName, std::string(print_service::printerName));
    QCOMPARE(PrtPageWidth, 2479);
}

QTEST_MAIN(TestFc1Cups)
#include "tst_fc1_cups.moc"
