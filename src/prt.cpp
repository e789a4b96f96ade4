#include "prt.h"

#include "platform/errors.h"
#include "platform/printer.h"

std::string PrtName;
std::int32_t PrtPageWidth = 0;
std::int32_t PrtPageHeight = 0;
std::int32_t PrtDpiX = 0;
std::int32_t PrtDpiY = 0;

void ReadPrinterMetrics() {
    TPrinter& printer = Printer();
    const int index = printer.PrinterIndex();
    PrtName = printer.Printers().at(index);
    PrtPageWidth = printer.PageWidth();
    PrtPageHeight = printer.PageHeight();
    PrtDpiX = GetDeviceCaps(printer.Handle(), LOGPIXELSX);
    PrtDpiY = GetDeviceCaps(printer.Handle(), LOGPIXELSY);
    if (PrtDpiX == 0 || PrtDpiY == 0)
        throw EDivByZero();
}
