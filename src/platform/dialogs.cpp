/*
 * Shows the printer setup and colour dialogs. Each Execute hands over to a runner if one has been
 * set, and otherwise opens Qt's own dialog. The Qt print dialog starts from the current printer's
 * state and, once accepted, writes the choice back to that shared printer object; cancelling
 * changes nothing.
 */
#include "dialogs.h"

#include "printer.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Empty until SetRunner is called. The reference lets the same function serve for reading and
// replacing it.
TPrinterSetupDialog::Runner& printerSetupRunner() {
    static TPrinterSetupDialog::Runner runner;
    return runner;
}

TColorDialog::Runner& colorRunner() {
    static TColorDialog::Runner runner;
    return runner;
}

// Qt's print dialog, set to the current printer, confirming with "OK".
bool runPrintDialog(QWidget* owner) {
    TPrinter& current = Printer();
    QPrinter qprinter;
    const std::vector<std::string>& names = current.Printers();
    int index = -1;
    try {
        index = current.PrinterIndex();
    } catch (const std::exception&) {
        // No default: the dialog opens on Qt's choice.
    }
    if (index >= 0) {
        qprinter.setPrinterName(QString::fromStdString(names[std::size_t(index)]));
        const PrinterSettings& settings = current.Settings();
        qprinter.setPageOrientation(settings.orientation == poLandscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
        qprinter.setCopyCount(settings.copies);
    }
    QPrintDialog dialog(&qprinter, owner);
    dialog.setWindowTitle(QObject::tr("Printer Setup"));
    // Only printer, paper, orientation and copies are read back below, so choices that would be
    // dropped are not offered.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QObject::tr("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // The list may have changed while the dialog was open, so the index is looked up in a fresh
    // one.
    current.Refresh();
    const std::vector<std::string>& now = current.Printers();
    const auto chosen = std::find(now.begin(), now.end(), qprinter.printerName().toStdString());
    // A printer that is no longer listed leaves the current one and its settings as they were,
    // though the dialog was accepted.
    if (chosen == now.end())
        return true;
    current.SetPrinterIndex(int(chosen - now.begin()));
    PrinterSettings settings;
    // The name that cups_info::ReadContext looks up and CupsDocument::Finish sends as PageSize.
    settings.paperKey = qprinter.pageLayout().pageSize().key().toStdString();
    settings.orientation =
        qprinter.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
    settings.copies = qprinter.copyCount();
    current.SetSettings(settings);
    return true;
}

} // namespace

void TPrinterSetupDialog::SetRunner(Runner runner) {
    printerSetupRunner() = std::move(runner);
}

bool TPrinterSetupDialog::Execute() {
    // Setting an empty runner brings Qt's dialog back.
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
    // Qt returns an invalid colour on cancel, and Color then keeps its value.
    if (!chosen.isValid())
        return false;
    Color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}
