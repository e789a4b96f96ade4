#pragma once

#include "sheetoptions.h"

#include <string>
#include <utility>
#include <vector>

#include <stdexcept>

// The sheet went to the printer, but its log could not be written: not a failure to
// print, which a script would answer by printing again.
class PrintedWithoutLog : public std::runtime_error {
public:
    PrintedWithoutLog(const std::string& why, std::string job)
        : std::runtime_error(why), job_(std::move(job)) {}
    // The service's name for the job ("Office-7").
    const std::string& Job() const { return job_; }

private:
    std::string job_;
};

// The sheet through the print service, as the window's Print prints it, with the
// same job log. Returns the line that tells what was printed. Throws PrintedWithoutLog
// where only the log failed.
std::string PrintSheet(const SheetOptions& options);

// The sheet into options.output (PDF, SVG or PNG) on options.paper, the whole sheet
// printable; no log. Returns the line that tells where it went.
std::string WriteSheet(const SheetOptions& options);

// The print service's printers, the default marked.
std::vector<std::string> PrinterList();
// The papers of the printer named (the default where empty), as --paper takes them.
std::vector<std::string> PaperList(const std::string& name);

// What the sheet would be on the printer, or on the file of options.output, without
// printing or writing it: name=value lines of the printer's name, its printable area
// and resolution in dots, the counts across and down, and the cookie in dots.
std::vector<std::string> SheetCounts(const SheetOptions& options);
