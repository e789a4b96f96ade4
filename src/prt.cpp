/*
 * Takes one reading of the program's printer into globals that page-layout code then uses.
 * PrtPageDots gives the stored size without asking the printer again, so before the first
 * ReadPrinterMetrics it is 0 by 0.
 */
#include "prt.h"

#include "platform/core/errors.h"
#include "platform/core/printbackend.h"
#include "platform/core/printer.h"

std::string PrtName;
std::int32_t PrtPageWidth = 0;
std::int32_t PrtPageHeight = 0;
std::int32_t PrtDpiX = 0;
std::int32_t PrtDpiY = 0;

PageDots PrtPageDots() {
    return {PrtPageWidth, PrtPageHeight};
}

void ReadPrinterMetrics() {
    TPrinter& printer = Printer();
    PrtName = printer.CurrentName();
    // One handle for all four reads, so that one refresh never mixes two settings.
    const DeviceContext& handle = printer.Handle();
    PrtPageWidth = GetDeviceCaps(handle, HORZRES);
    PrtPageHeight = GetDeviceCaps(handle, VERTRES);
    PrtDpiX = GetDeviceCaps(handle, LOGPIXELSX);
    PrtDpiY = GetDeviceCaps(handle, LOGPIXELSY);
    if (PrtDpiX == 0 || PrtDpiY == 0)
        throw EDivByZero();
}
