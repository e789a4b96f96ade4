#pragma once

#include "platform/core/printersettings.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// What the sheet command was asked for.
struct SheetOptions {
    std::int16_t widthPosition = 48; // sixteenths of an inch
    std::int16_t lengthPosition = 48;
    bool printTabs = true;
    std::uint32_t colour = 0; // as the platform keeps colours, 0x00BBGGRR: black
    std::string printer;      // empty: the print service's default
    int copies = 1;
    bool listPrinters = false;
    bool listPapers = false; // the printer's own, as --paper takes them
    std::string output;      // empty: print through the print service; "-": standard output
    std::string format;      // pdf, svg or png; empty: the output's extension
    std::string paper;       // empty: the printer's default, or for a file the system locale's
    // Unset: the printer's own default orientation; portrait for a file.
    std::optional<TPrinterOrientation> orientation;
    int dpi = 0;       // 0: 150 for a PNG preview, 300 otherwise
    std::string title; // the job's name at the print service; empty: the sheet's own
    // Options for the queue, as lp's -o name=value gives them.
    std::vector<std::pair<std::string, std::string>> printerOptions;
    bool quiet = false;  // nothing on standard output where all went well
    bool dryRun = false; // the counts, without printing or writing
};

// The printer options given as lp's -o takes them ("ColorModel=RGB"), each as name and
// value. Refused: one that is no name=value, and one of those that the sheet sets itself
// (setBySheet), with what to ask for instead where the command has it.
std::vector<std::pair<std::string, std::string>>
PrinterOptionsOf(const std::vector<std::string>& given, const std::vector<std::string>& setBySheet);

// Bad options, with the one line that says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sixteenths of an inch for a size given in inches ("3", "3.0625", ".5"), from
// .5 to 8 inches; a value off that grid is refused with the nearest allowed ones. The
// locale's decimal separator (",": "3,0625") is taken beside ".".
std::int16_t SixteenthsOf(const std::string& option, const std::string& inches,
                          const std::string& localePoint = ".");
// text with the locale's decimal separator read as "." ("8,5" is "8.5" where it is ","); a
// thousands separator is never taken.
std::string WithDecimalPoint(std::string text, const std::string& localePoint);
// An inch value written as briefly as it is exact: 49 sixteenths are "3.0625".
std::string InchesText(int sixteenths);
