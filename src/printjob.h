#pragma once

#include "geometry.h"
#include "prt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TPrinter;

// The kind-of-tag names; the log names the one chosen.
extern std::vector<std::string> TagKinds;
void CreateTagKinds();

// Where every print job leaves its log, replacing the one before.
std::string PrintLogPath();

// One page of cookie templates, as every output draws it.
struct SheetPage {
    CookieExtents cookie; // W and L
    PageDots area;        // the printable area that the cells tile
    bool printTabs = true;
    std::string title{}; // what the print service shows for the job
};

// "Lanternfold sheet (W x L in)": the job's name at the print service, from the window
// and the command alike.
std::string SheetTitle(std::int16_t widthPosition, std::int16_t lengthPosition);

// The page on the printer's current output, printer or file: a document begun, the
// sheet drawn into it and handed over. On any failure the document is abandoned and
// nothing of it reaches the output. onColumnDone follows each column; onGoneAtExit runs
// should the process end during the hand-over once the page has gone.
void PrintSheetPage(TPrinter& printer, const SheetPage& page, const TNotifyEvent& onColumnDone = {},
                    std::function<void()> onGoneAtExit = {});

// One print job: the metrics read afresh, one page of templates on the current
// printer, and the log of it saved at PrintLogPath(). The count and size texts
// are logged as the window shows them.
void PrintCookieSheet(std::int16_t widthPosition, std::int16_t lengthPosition,
                      const std::string& acrossText, const std::string& downText,
                      const std::string& widthText, const std::string& lengthText, int kindIndex,
                      bool printTabs);
