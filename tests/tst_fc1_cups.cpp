#include "fc1.h"
#include "homefolder.h"
#include "platform/core/plugins.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "printservice.h"
#include "prt.h"
#include "windowseams.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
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

// What the printer setup dialog showed of its settings.
struct SetupSeen {
    QString paper;       // the paper its properties opened on
    QStringList offered; // settings the job cannot carry that it still showed
    QString failure;
};

// Whether the dialog lets the user reach the control: on a tab it still has, or in its
// options pane once that is opened, and not hidden otherwise.
bool offered(const QWidget* dialog, const char* name) {
    const QWidget* control = dialog->findChild<QWidget*>(name);
    if (!control || control->window() != dialog)
        return false;
    for (const QWidget* w = control; w && w != dialog; w = w->parentWidget()) {
        const QWidget* stack = w->parentWidget();
        const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(const_cast<QWidget*>(w)) < 0)
            return false;
        if (w->isHidden() && !tabs && w->objectName() != "QPrintSettingsOutput")
            return false;
    }
    return true;
}

// Answers the printer setup dialog through its properties: notes what they open on,
// picks paper there unless it is empty, then OK in both.
void answerThroughProperties(const QString& paper, SetupSeen& seen) {
    QTimer::singleShot(0, [paper, &seen] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            seen.failure = "no print dialog";
            return;
        }
        if (!offered(dialog, "copies"))
            seen.failure = "the number of copies is not offered";
        for (const char* name : {"colorMode", "duplex", "collate", "reverse", "gbPrintRange"})
            if (offered(dialog, name))
                seen.offered << name;
        QTimer::singleShot(0, [paper, &seen] {
            QWidget* properties = QApplication::activeModalWidget();
            auto* sizes = properties ? properties->findChild<QComboBox*>("pageSizeCombo") : nullptr;
            if (!sizes) {
                seen.failure = "no properties dialog";
                return;
            }
            seen.paper = sizes->currentText();
            for (const char* name : {"topMargin", "pagesPerSheetCombo", "jobHoldComboBox"})
                if (offered(properties, name))
                    seen.offered << name;
            if (!paper.isEmpty())
                sizes->setCurrentIndex(sizes->findText(paper));
            QMetaObject::invokeMethod(properties, "accept");
        });
        dialog->findChild<QAbstractButton*>("properties")->click();
        dialog->accept();
    });
}

// Notes what the printer setup dialog that is about to open shows as its printer and
// file, then presses OK.
struct DialogShown {
    QString printer, file;
    bool fileEnabled = false;
};
void notePrinterSetup(DialogShown& shown) {
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        auto* printers = dialog ? dialog->findChild<QComboBox*>("printers") : nullptr;
        auto* file = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
        if (!printers || !file)
            return;
        shown = {printers->currentText(), file->text(), file->isEnabled()};
        dialog->accept();
    });
}

// Answers the printer setup dialog with "Print to File (PDF)" into path, then OK.
void answerPdf(const QString& path, QString& failure) {
    QTimer::singleShot(0, [path, &failure] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        auto* printers = dialog ? dialog->findChild<QComboBox*>("printers") : nullptr;
        auto* file = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
        const int pdf = printers ? printers->findText("Print to File (PDF)") : -1;
        if (pdf < 0 || !file) {
            failure = "the dialog offers no PDF";
            if (dialog)
                dialog->reject();
            return;
        }
        printers->setCurrentIndex(pdf);
        file->setText(path);
        dialog->accept();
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
    // First: the dialog's plugin, once loaded, stays loaded.
    void printerSetupTellsOfAMissingDialog();
    void printerSetupChoosesAnotherPrinter();
    void printerSetupCancelKeepsThePrinter();
    void printerSetupKeepsThePaper();
    void printerSetupPrintsToPdf();
    void printerSetupReopensOnThePdf();
    void printerSetupTakesTheQueuesOrientation();
    void printerSetupTellsOfAnUnreachableService();
    void printerSetupSpeaksTheUsersLanguage_data();
    void printerSetupSpeaksTheUsersLanguage();

private:
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<WindowSeams> seams_;
    std::unique_ptr<TForm1> form_;
    QStringList errors_;
};

void TestFc1Cups::init() {
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    seams_ = std::make_unique<WindowSeams>();
    seams_->UseErrorBox([this](const std::string& text, const std::string&) {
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
    seams_.reset();
    home_.reset();
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join("; ")));
}

void TestFc1Cups::printerSetupTellsOfAMissingDialog() {
    const QTemporaryDir empty;
    SetPluginFolder(empty.path().toStdString());
    form_->PrinterSetupButton->click();
    SetPluginFolder(LANTERNFOLD_BUILD_DIR);
    QCOMPARE(errors_, QStringList{"The printer setup dialog cannot be loaded: "
                                  "lanternfold-setup.so is not installed."});
    errors_.clear();
    QCOMPARE(PrtName, std::string(print_service::printerName));
    // Where it is, the dialog opens.
    QString failure;
    answerPrinterSetup("", failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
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

void TestFc1Cups::printerSetupKeepsThePaper() {
    SetupSeen seen;
    answerThroughProperties("A5", seen);
    form_->PrinterSetupButton->click();
    QVERIFY2(seen.failure.isEmpty(), qPrintable(seen.failure));
    QCOMPARE(seen.paper, QString("A4"));
    QVERIFY2(seen.offered.isEmpty(), qPrintable(seen.offered.join(", ")));
    // A5, 421 x 595 pt at 300 dpi, holds 1 x 2 cookies of 3 inches.
    QCOMPARE(PrtPageWidth, 1754);
    QCOMPARE(PrtPageHeight, 2479);
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 1"));

    // Opened again, its properties show A5, and OK keeps it.
    answerThroughProperties("", seen);
    form_->PrinterSetupButton->click();
    QVERIFY2(seen.failure.isEmpty(), qPrintable(seen.failure));
    QCOMPARE(seen.paper, QString("A5"));
    QCOMPARE(PrtPageWidth, 1754);

    // OK without opening the properties keeps it too.
    QString failure;
    answerPrinterSetup(print_service::printerName, failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(PrtPageWidth, 1754);
    QCOMPARE(PrtPageHeight, 2479);
}

void TestFc1Cups::printerSetupPrintsToPdf() {
    const QString pdf = home_->path() + "/sheet.pdf";
    QString failure;
    answerPdf(pdf, failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The whole A4 sheet at 300 dpi.
    QCOMPARE(PrtName, ("PDF: " + pdf).toStdString());
    QCOMPARE(PrtPageWidth, 2480);
    QCOMPARE(PrtPageHeight, 3507);

    form_->PrintButton->click();
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines.first(), "PDF: " + pdf);
    QCOMPARE(lines.mid(2, 2), (QStringList{"Printable area is X =2480 Y =3507", "dpi =300"}));
    QCOMPARE(lines.count("Finished drawing a column to printer."), 2);
    QProcess info;
    info.start("pdfinfo", {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(text));
    QVERIFY2(text.contains("(A4)"), qPrintable(text));
    form_->ContinueButton->click();

    // And back to a queue of the print service.
    answerPrinterSetup(print_service::printerName, failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(PrtName, std::string(print_service::printerName));
    QCOMPARE(PrtPageWidth, 2479);
}

void TestFc1Cups::printerSetupReopensOnThePdf() {
    const QString pdf = home_->path() + "/sheet.pdf";
    QString failure;
    answerPdf(pdf, failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Reopened, it shows the PDF and its file, and OK (Return) keeps them.
    DialogShown shown;
    notePrinterSetup(shown);
    form_->PrinterSetupButton->click();
    QCOMPARE(shown.printer, QString("Print to File (PDF)"));
    QCOMPARE(shown.file, pdf);
    QVERIFY(shown.fileEnabled);
    QCOMPARE(PrtName, ("PDF: " + pdf).toStdString());
    QCOMPARE(PrtPageWidth, 2480);
}

void TestFc1Cups::printerSetupTakesTheQueuesOrientation() {
    QVERIFY(print_service::AddPdfPrinter("Sideways"));
    QVERIFY(print_service::Lpadmin({"-p", "Sideways", "-o", "orientation-requested-default=4"}));
    QString failure;
    answerPrinterSetup("Sideways", failure);
    form_->PrinterSetupButton->click();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // A4 turned: 3508 x 2479 dots hold 3 x 2 cookies of 3 inches.
    QCOMPARE(PrtPageWidth, 3508);
    QCOMPARE(PrtPageHeight, 2479);
    QCOMPARE(form_->TagsAcrossEdit->text(), QString("Cookies Across = 3"));
    QCOMPARE(form_->TagsDownEdit->text(), QString("Cookies Down = 2"));

    // The page that arrives is the turned one, three columns of two cells.
    const int pdfsBefore = print_service::WaitForPdfs(0, 0).size();
    form_->PrintButton->click();
    const QStringList lines = QString::fromUtf8(home_->readLog()).split("\r\n");
    QCOMPARE(lines[2], QString("Printable area is X =3508 Y =2479"));
    QCOMPARE(lines.count("Finished drawing a column to printer."), 3);
    const QStringList pdfs = print_service::WaitForPdfs(pdfsBefore + 1);
    QCOMPARE(pdfs.size(), pdfsBefore + 1);
    // The printer feeds A4 upright and CUPS turns the page onto it a quarter clockwise:
    // the landscape's blank strip at its right edge, 808 dots, lies at the top.
    constexpr int renderDpi = 30;
    QTemporaryDir renders;
    QCOMPARE(QProcess::execute("pdftoppm", {"-r", QString::number(renderDpi), "-gray", "-png",
                                            "-singlefile", pdfs.last(), renders.filePath("page")}),
             0);
    const QImage page(renders.filePath("page.png"));
    QCOMPARE(page.size(), QSize(248, 351));
    int firstInkRow = -1;
    for (int y = 0; y < page.height() && firstInkRow < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                firstInkRow = y;
                break;
            }
    QVERIFY2(std::abs(firstInkRow - 808 * renderDpi / 300) <= 2,
             qPrintable(QString::number(firstInkRow)));
    form_->ContinueButton->click();

    // Back on a queue without that default, the page stands upright again.
    answerPrinterSetup(print_service::printerName, failure);
    form_->PrinterSetupButton->click();
    QCOMPARE(PrtPageWidth, 2479);
    print_service::Lpadmin({"-x", "Sideways"});
}

// A service that cannot be reached when Printer Setup opens is told in the error box, not
// passed over for a dialog on Qt's choice of printer.
void TestFc1Cups::printerSetupTellsOfAnUnreachableService() {
    print_service::Use(print_service::Stopped);
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    form_->PrinterSetupButton->click();
    print_service::Use(print_service::WithPdfPrinter);
    QVERIFY(!opened);
    QCOMPARE(errors_.size(), 1);
    QVERIFY2(errors_.first().contains("cannot be reached"), qPrintable(errors_.first()));
    errors_.clear();
}

void TestFc1Cups::printerSetupSpeaksTheUsersLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("Hebrew") << "he_IL"
                            << "הדפסה"
                            << "אישור"
                            << "ביטול" << Qt::RightToLeft;
    QTest::newRow("German") << "de_DE"
                            << "Drucken"
                            << "OK"
                            << "Abbrechen" << Qt::LeftToRight;
    QTest::newRow("English") << "en_US"
                             << "Printer Setup"
                             << "OK"
                             << "Cancel" << Qt::LeftToRight;
}

// Printer Setup as the window opens it, with Qt's translations for the user's language:
// its title and its buttons in that language, and in its direction.
void TestFc1Cups::printerSetupSpeaksTheUsersLanguage() {
    QFETCH(QString, locale);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    InstallQtTranslations();
    QCoreApplication::processEvents(); // the language's direction comes with an event
    const auto restore = qScopeGuard([&before] {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QLocale::setDefault(before);
        QCoreApplication::processEvents();
    });
    struct Shown {
        QString title, ok, cancel;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    } shown;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* box = dialog->findChild<QDialogButtonBox*>();
        if (box && box->button(QDialogButtonBox::Ok) && box->button(QDialogButtonBox::Cancel))
            shown = {dialog->windowTitle(), box->button(QDialogButtonBox::Ok)->text(),
                     box->button(QDialogButtonBox::Cancel)->text(), dialog->layoutDirection()};
        dialog->reject();
    });
    form_->PrinterSetupButton->click();
    QTEST(shown.title, "title");
    QTEST(shown.ok.remove('&'), "ok");
    QTEST(shown.cancel.remove('&'), "cancel");
    QTEST(shown.direction, "direction");
    QCOMPARE(form_->layoutDirection(), Qt::LeftToRight);
}

QTEST_MAIN(TestFc1Cups)
#include "tst_fc1_cups.moc"
