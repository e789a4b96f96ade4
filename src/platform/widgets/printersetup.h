#pragma once

#include <QPageSize>
#include <QString>
#include <QtPlugin>
#include <string>

class QWidget;

// The printer that Qt's print dialog opens on, and what the user chose in it.
struct PrinterSetupChoice {
    QString printer;      // a queue; empty: Qt's own choice
    QString pdfFile;      // where not empty: "Print to File (PDF)", to this file
    QPageSize paper;      // the PDF's paper; once chosen, the paper chosen
    std::string paperKey; // the paper that the properties dialog opens on
    bool landscape = false;
    int copies = 1;
    bool propertiesShown = false; // the user opened the properties dialog
};

// Qt's print dialog as the printer setup dialog, in a plugin: the window loads Qt Print
// Support only when the dialog first opens (see TPrinterSetupDialog).
class PrinterSetup {
public:
    virtual ~PrinterSetup() = default;
    // Shows the dialog modal to owner, opened on choice; with OK, choice holds what was
    // chosen and true is returned.
    virtual bool Run(QWidget* owner, PrinterSetupChoice& choice) = 0;
};

#define LANTERNFOLD_PRINTER_SETUP_IID "org.lanternfold.PrinterSetup/1"
Q_DECLARE_INTERFACE(PrinterSetup, LANTERNFOLD_PRINTER_SETUP_IID)
