#pragma once

#include "platform/core/paper.h"
#include "platform/core/standardpapers.h"

#include <optional>
#include <string>
#include <vector>

// The system's paper for a file: the one libpaper names where the media table has it, else
// the locale's (Letter where the locale measures in US units, A4 elsewhere).
Paper SystemPaper();

// The standard page sizes of printer descriptions (see StandardPaperTable), by their keys.
std::vector<std::string> StandardPapers();

// The paper of that name in the print system's own media table (libcups's), the whole
// sheet printable: a PPD name as queues give it ("A4", "Letter", "EnvC5", also in lower
// case or with only its first letter capital: "a4", "letter"), a size by its measures as
// lp takes it ("Custom.8x10in", "210x297mm"), a PWG name ("iso_a5_148x210mm") or a
// legacy IPP one ("na-legal"). Its key is the PPD name where the table has one. nullopt
// where the table has no such paper, or its size is none. The standard papers are
// looked up without libcups.
std::optional<Paper> PaperNamed(const std::string& name);

// The printer's own entry of papers for the paper wanted: wanted itself in any case,
// else a variant of it ("A4.Borderless", "Letter.Fullbleed", "A4.Tray1"), else an entry
// that the media table gives the same size under any of its names (iso_a4_210x297mm
// and a4 for the printer's "A4"); the plain entry before its variants. Empty where the
// printer has none.
std::string PrintersPaper(const std::vector<std::string>& papers, const std::string& wanted);
