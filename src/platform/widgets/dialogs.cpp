#include "dialogs.h"

#include "platform/core/errors.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/pageframe.h"
#include "platform/core/plugins.h"
#include "platform/core/printer.h"
#include "platform/widgets/printersetup.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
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

// The dialog on the current printer: a queue, or a PDF file chosen before, in the
// orientation that the printer now prints in.
PrinterSetupChoice opening(TPrinter& current, const std::string& printer,
                           const PrinterSettings& settings) {
    PrinterSetupChoice choice;
    choice.pdfFile = pdfFileOf(printer);
    if (!choice.pdfFile.isEmpty())
        choice.paper = pdfPaper();
    else
        choice.printer = QString::fromStdString(printer);
    choice.paperKey = settings.paperKey;
    choice.landscape = !printer.empty() && currentOrientation(current) == poLandscape;
    choice.copies = settings.copies;
    return choice;
}

TPrinterOrientation orientationOf(const PrinterSetupChoice& choice) {
    return choice.landscape ? poLandscape : poPortrait;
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
void usePdf(TPrinter& current, const PrinterSetupChoice& choice) {
    pdfPaper() = QPageSize(choice.paper.id());
    Paper paper;
    paper.key = pdfPaper().key().toStdString();
    paper.sizePoints = exactPoints(pdfPaper());
    current.UseFile(std::make_unique<FileBackend>("PDF", choice.pdfFile.toStdString(), paper,
                                                  pdfDpi, OpenPdfFile));
    PrinterSettings next;
    next.orientation = orientationOf(choice);
    current.SetSettings(next);
}

// The printer and settings chosen in the dialog, where the service still lists that printer;
// before: the printer and settings it opened on.
void takeChoice(TPrinter& current, const PrinterSetupChoice& choice, const std::string& before,
                const PrinterSettings& settings) {
    current.Refresh();
    const std::string chosenName = choice.printer.toStdString();
    const std::vector<std::string>& now = current.Printers();
    const auto chosen = std::find(now.begin(), now.end(), chosenName);
    if (chosen == now.end())
        return;
    PrinterSettings next;
    // Without its properties the dialog leaves the paper and the orientation alone:
    // the current ones stay, and another printer starts on its own defaults.
    if (choice.propertiesShown) {
        next.paperKey = choice.paper.key().toStdString();
        next.orientation = orientationOf(choice);
    } else if (chosenName == before) {
        next.paperKey = settings.paperKey;
        next.orientation = settings.orientation;
    }
    next.copies = choice.copies;
    current.SetPrinterIndex(int(chosen - now.begin()));
    current.SetSettings(next);
}

// Qt Print Support, loaded with the dialog's plugin the first time the dialog opens.
PrinterSetup& printerSetup() {
    static PrinterSetup& setup =
        LoadPluginAs<PrinterSetup>(LANTERNFOLD_SETUP_PLUGIN, "printer setup dialog");
    return setup;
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
    PrinterSetupChoice choice = opening(current, printer, settings);
    if (!printerSetup().Run(owner, choice))
        return false;
    if (!choice.pdfFile.isEmpty())
        usePdf(current, choice);
    else
        takeChoice(current, choice, printer, settings);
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
