#include "dialogs.h"

#include "platform/core/errors.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/pageframe.h"
#include "platform/core/printer.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <cstring>

namespace {

TPrinterSetupDialog::Runner& printerSetupRunner() {
    static TPrinterSetupDialog::Runner runner;
    return runner;
}

TColorDialog::Runner& colorRunner() {
    static TColorDialog::Runner runner;
    return runner;
}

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

// Qt has no call that wipes a line edit's text: the characters are overwritten where
// the line edit keeps them, which text() shares, before it is cleared.
void takePassword(QLineEdit& field, Secret& password) {
    const QString typed = field.text();
    QByteArray utf8 = typed.toUtf8();
    password.Assign({utf8.constData(), size_t(utf8.size())});
    explicit_bzero(utf8.data(), size_t(utf8.size()));
    explicit_bzero(const_cast<QChar*>(typed.constData()), size_t(typed.size()) * sizeof(QChar));
    field.clear();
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

QPageLayout::Orientation qtOrientation(TPrinterOrientation orientation) {
    return orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

constexpr int pdfDpi = 300;
const QString pdfEntryPrefix = "PDF: ";

// The paper last chosen for a PDF, which the dialog opens on again.
QPageSize& pdfPaper() {
    static QPageSize paper(QPageSize::A4);
    return paper;
}

// The PDF file of a list entry "PDF: file", or empty for a queue's entry.
QString pdfFileOf(const std::string& printer) {
    const QString entry = QString::fromStdString(printer);
    return entry.startsWith(pdfEntryPrefix) ? entry.mid(pdfEntryPrefix.size()) : QString();
}

// Opens the dialog on the current printer: a queue, or a PDF file chosen before, in
// the orientation that the printer now prints in.
void prepare(QPrinter& qprinter, const std::string& printer, const PrinterSettings& settings,
             TPrinterOrientation orientation) {
    const QString pdfFile = pdfFileOf(printer);
    if (!pdfFile.isEmpty()) {
        qprinter.setOutputFileName(pdfFile);
        qprinter.setPageSize(pdfPaper());
    } else if (!printer.empty()) {
        qprinter.setPrinterName(QString::fromStdString(printer));
    }
    qprinter.setPageOrientation(qtOrientation(orientation));
    qprinter.setCopyCount(settings.copies);
}

// The orientation that the current printer prints in: the one chosen, or its own.
TPrinterOrientation currentOrientation(TPrinter& current) {
    if (current.Settings().orientation)
        return *current.Settings().orientation;
    try {
        return current.Handle().page.landscape ? poLandscape : poPortrait;
    } catch (const Exception&) {
        return poPortrait; // the dialog says what it can; the failure shows after it
    }
}

TPrinterOrientation orientationOf(const QPrinter& qprinter) {
    return qprinter.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

// The sheet's exact size in points: Qt rounds the points of a size it defines in
// millimetres or inches to whole ones.
QSizeF exactPoints(const QPageSize& paper) {
    const QSizeF defined = paper.definitionSize();
    switch (paper.definitionUnits()) {
    case QPageSize::Millimeter:
        return {PointsOf(defined.width(), LengthUnit::Millimetre),
                PointsOf(defined.height(), LengthUnit::Millimetre)};
    case QPageSize::Inch:
        return {PointsOf(defined.width(), LengthUnit::Inch),
                PointsOf(defined.height(), LengthUnit::Inch)};
    default:
        return paper.size(QPageSize::Point);
    }
}

// "Print to File (PDF)": a file printer on the dialog's paper, the whole sheet printable.
void usePdf(TPrinter& current, const QPrinter& qprinter) {
    pdfPaper() = QPageSize(qprinter.pageLayout().pageSize().id());
    Paper paper;
    paper.key = pdfPaper().key().toStdString();
    paper.sizePoints = exactPoints(pdfPaper());
    current.UseFile(std::make_unique<FileBackend>("PDF", qprinter.outputFileName().toStdString(),
                                                  paper, pdfDpi, OpenPdfFile));
    PrinterSettings next;
    next.orientation = orientationOf(qprinter);
    current.SetSettings(next);
}

// Qt translates no "Printer Setup": in a language that it translates its print dialog
// into, the dialog is titled as Qt titles it; otherwise with the program's own words.
QString printerSetupTitle() {
    const QString qtTitle = QCoreApplication::translate("QPrintDialog", "Print");
    return qtTitle == "Print" ? QString("Printer Setup") : qtTitle;
}

// Qt's print dialog on the current printer and its settings, confirming with "OK".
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

// The printer and settings chosen in the dialog, where the service still lists that printer;
// before: the printer and settings it opened on.
void takeChoice(TPrinter& current, const QPrinter& qprinter, const DialogWatch& watch,
                const std::string& before, const PrinterSettings& settings) {
    current.Refresh();
    const std::string chosenName = qprinter.printerName().toStdString();
    const std::vector<std::string>& now = current.Printers();
    const auto chosen = std::find(now.begin(), now.end(), chosenName);
    if (chosen == now.end())
        return;
    PrinterSettings next;
    // Without its properties the dialog leaves the paper and the orientation alone:
    // the current ones stay, and another printer starts on its own defaults.
    if (watch.PropertiesShown()) {
        next.paperKey = qprinter.pageLayout().pageSize().key().toStdString();
        next.orientation = orientationOf(qprinter);
    } else if (chosenName == before) {
        next.paperKey = settings.paperKey;
        next.orientation = settings.orientation;
    }
    next.copies = qprinter.copyCount();
    current.SetPrinterIndex(int(chosen - now.begin()));
    current.SetSettings(next);
}

bool runPrintDialog(QWidget* owner) {
    TPrinter& current = Printer();
    std::string printer;
    try {
        printer = current.Printers()[std::size_t(current.PrinterIndex())];
    } catch (const EPrinter&) {
        // No default: the dialog opens on Qt's choice. A service that cannot be reached
        // is the error box's to tell.
    }
    const PrinterSettings settings = current.Settings();
    QPrinter qprinter;
    prepare(qprinter, printer, settings,
            printer.empty() ? poPortrait : currentOrientation(current));
    QPrintDialog dialog(&qprinter, owner);
    setUpDialog(dialog);
    const DialogWatch watch(settings.paperKey, pdfFileOf(printer));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (qprinter.outputFormat() == QPrinter::PdfFormat && !qprinter.outputFileName().isEmpty())
        usePdf(current, qprinter);
    else
        takeChoice(current, qprinter, watch, printer, settings);
    return true;
}

} // namespace

void TPrinterSetupDialog::SetRunner(Runner runner) {
    printerSetupRunner() = std::move(runner);
}

bool TPrinterSetupDialog::Execute() {
    if (printerSetupRunner())
        return printerSetupRunner()(owner_);
    return runPrintDialog(owner_);
}

void TColorDialog::SetRunner(Runner runner) {
    colorRunner() = std::move(runner);
}

bool TColorDialog::Execute() {
    if (colorRunner())
        return colorRunner()(Color);
    const QColor initial(GetRValue(Color), GetGValue(Color), GetBValue(Color));
    const QColor chosen = QColorDialog::getColor(initial, owner_);
    if (!chosen.isValid())
        return false;
    Color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

bool AskPrintServicePassword(const std::string& prompt, std::string& user, Secret& password) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("PasswordDialog");
    dialog.setWindowTitle("Print service password");
    auto* layout = new QFormLayout(&dialog);
    auto* question = new QLabel(QString::fromStdString(prompt).trimmed(), &dialog);
    layout->addRow(question);
    auto* name = new QLineEdit(QString::fromStdString(user), &dialog);
    name->setObjectName("user");
    layout->addRow("&User name:", name);
    auto* secret = new QLineEdit(&dialog);
    secret->setObjectName("password");
    secret->setEchoMode(QLineEdit::Password);
    layout->addRow("&Password:", secret);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    secret->setFocus();
    const bool given = dialog.exec() == QDialog::Accepted;
    takePassword(*secret, password);
    if (!given) {
        password.Wipe();
        return false;
    }
    user = name->text().toStdString();
    return true;
}
