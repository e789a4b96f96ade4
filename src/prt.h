#pragma once

#include <cstdint>
#include <string>

// The current printer as last read: its list entry, printable size in dots and
// resolution. Only ReadPrinterMetrics writes them.
extern std::string PrtName;
extern std::int32_t PrtPageWidth;
extern std::int32_t PrtPageHeight;
extern std::int32_t PrtDpiX;
extern std::int32_t PrtDpiY;

// The printable area in dots.
struct PageDots {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
// PrtPageWidth and PrtPageHeight as they stand.
PageDots PrtPageDots();

// Reads the five values from the program's printer, each stored as soon as it is
// known, so that a failure leaves the earlier ones replaced and the later ones as
// they were. A resolution of 0 fails with "Division by zero" after all five are stored.
void ReadPrinterMetrics();
