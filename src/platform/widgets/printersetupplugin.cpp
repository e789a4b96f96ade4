#include "platform/widgets/printersetupplugin.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Qt's print dialog offers settings that a one-page sheet cannot use or that the
// dialog itself forgets on its next opening (colour mode, two-sided printing, page
// ranges and sets, collation, output order, pages per sheet, margins, job and driver
// options). The dialog does not offer them: the controls are Qt's own, found by name.
void hideControl(QWidget* control) {
    auto* tabs = control->parentWidget()
                     ? qobject_cast<QTabWidget*>(control->parentWidget()->parentWidget())
                     : nullptr;
    if (tabs && tabs->indexOf(control) >= 0)
        tabs->removeTab(tabs->indexOf(control));
    else
        control->hide();
}

void trimPrintDialog(QWidget& dialog) {
    static const QStringList unoffered{
        "colorMode",         "duplex",  "optionsTab", "gbPrintRange",
        "collate",           "reverse", "outputIcon", "pagesPerSheetButtonGroup",
        "cupsPropertiesPage"};
    for (QWidget* control : dialog.findChildren<QWidget*>())
        if (unoffered.contains(control->objectName()) || control->inherits("QCupsJobWidget"))
            hideControl(control);
    if (QWidget* topMargin = dialog.findChild<QWidget*>("topMargin"))
        topMargin->parentWidget()->hide();
}

// Trims the dialogs as they show, after Qt has set up their controls. Qt's dialog
// opens on a queue even for a printer that writes a PDF file, and its properties
// dialog on the printer's default paper; this puts them on the current printer's
// file and paper, once, the first time each shows.
class DialogWatch : public QObject {
public:
    DialogWatch(std::string paperKey, QString pdfFile)
        : paperKey_(std::move(paperKey)), pdfFile_(std::move(pdfFile)) {
        qApp->installEventFilter(this);
    }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    bool PropertiesShown() const { return shown_; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* dialog = qobject_cast<QPrintDialog*>(watched)) {
            trimPrintDialog(*dialog);
            if (!dialogShown_)
                selectPdf(*dialog);
            dialogShown_ = true;
        }
        if (!shown_ && watched->inherits("QPrintPropertiesDialog")) {
            shown_ = true;
            auto& dialog = static_cast<QWidget&>(*watched);
            trimPrintDialog(dialog);
            selectPaper(dialog);
        }
        return false;
    }

private:
    void selectPdf(QWidget& dialog) const {
        auto* printers = dialog.findChild<QComboBox*>("printers");
        auto* file = dialog.findChild<QLineEdit*>("filename");
        if (pdfFile_.isEmpty() || !printers || !file)
            return;
        const int pdf = printers->findText(QPrintDialog::tr("Print to File (PDF)"));
        if (pdf < 0)
            return;
        printers->setCurrentIndex(pdf);
        file->setText(pdfFile_);
    }

    void selectPaper(QWidget& dialog) const {
        auto* sizes = dialog.findChild<QComboBox*>("pageSizeCombo");
        if (!sizes || paperKey_.empty())
            return;
        for (int i = 0; i < sizes->count(); ++i)
            if (sizes->itemData(i).value<QPageSize>().key().toStdString() == paperKey_)
                sizes->setCurrentIndex(i);
    }

    std::string paperKey_;
    QString pdfFile_;
    bool shown_ = false;
    bool dialogShown_ = false;
};

// Qt translates no "Printer Setup": in a language that it translates its print dialog
// into, the dialog is titled as Qt titles it; otherwise with the program's own words.
QString printerSetupTitle() {
    const QString qtTitle = QCoreApplication::translate("QPrintDialog", "Print");
    return qtTitle == "Print" ? QString("Printer Setup") : qtTitle;
}

// Qt's print dialog as a setup dialog: its title, no choice of pages, and OK.
void setUpDialog(QPrintDialog& dialog) {
    dialog.setWindowTitle(printerSetupTitle());
    for (const auto option :
         {QAbstractPrintDialog::PrintSelection, QAbstractPrintDialog::PrintPageRange,
          QAbstractPrintDialog::PrintCurrentPage, QAbstractPrintDialog::PrintCollateCopies})
        dialog.setOption(option, false);
    // Qt's print dialog says "Print" on its OK button; a setup dialog says OK, in the
    // words of the user's language that every standard OK button has.
    const QString okText =
        QDialogButtonBox(QDialogButtonBox::Ok).button(QDialogButtonBox::Ok)->text();
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(okText);
}

// Qt's printer on what the dialog opens on: a queue, or a PDF file and its paper.
void prepare(QPrinter& qprinter, const PrinterSetupChoice& choice) {
    if (!choice.pdfFile.isEmpty()) {
        qprinter.setOutputFileName(choice.pdfFile);
        qprinter.setPageSize(choice.paper);
    } else if (!choice.printer.isEmpty()) {
        qprinter.setPrinterName(choice.printer);
    }
    qprinter.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    qprinter.setCopyCount(choice.copies);
}

// What the user left on Qt's printer with OK.
void take(PrinterSetupChoice& choice, const QPrinter& qprinter, const DialogWatch& watch) {
    choice.printer = qprinter.printerName();
    choice.pdfFile =
        qprinter.outputFormat() == QPrinter::PdfFormat ? qprinter.outputFileName() : QString();
    choice.paper = qprinter.pageLayout().pageSize();
    choice.landscape = qprinter.pageLayout().orientation() == QPageLayout::Landscape;
    choice.copies = qprinter.copyCount();
    choice.propertiesShown = watch.PropertiesShown();
}

} // namespace

bool PrinterSetupPlugin::Run(QWidget* owner, PrinterSetupChoice& choice) {
    QPrinter qprinter;
    prepare(qprinter, choice);
    QPrintDialog dialog(&qprinter, owner);
    setUpDialog(dialog);
    const DialogWatch watch(choice.paperKey, choice.pdfFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    take(choice, qprinter, watch);
    return true;
}
