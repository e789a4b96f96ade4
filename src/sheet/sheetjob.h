#pragma once

#include "sheetoptions.h"

#include <string>
#include <vector>

// The sheet through the print service, as the window's Print prints it, with the
// same job log. Returns the line that tells what was printed.
std::string PrintSheet(const SheetOptions& options);

// The sheet into options.output (PDF, SVG or PNG) on options.paper, the whole sheet
// printable; no log. Returns the line that tells where it went.
std::string WriteSheet(const SheetOptions& options);

// The print service's printers, the default marked.
std::vector<std::string> PrinterList();
// The papers of printer (the default where empty), as --paper takes them.
std::vector<std::string> PaperList(const std::string& printer);
