/*
 * Makes the print dialog behind Run loadable as a Qt plugin, found by its interface identifier and
 * used through PrinterSetup.
 */
#pragma once

#include "platform/widgets/printersetup.h"

#include <QObject>

class PrinterSetupPlugin : public QObject, public PrinterSetup {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LANTERNFOLD_PRINTER_SETUP_IID)
    Q_INTERFACES(PrinterSetup)

public:
    bool Run(QWidget* owner, PrinterSetupChoice& choice) override;
};
