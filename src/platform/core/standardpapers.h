#pragma once

#include "platform/core/paper.h"

#include <optional>
#include <string>
#include <vector>

// The standard page sizes of printer descriptions (A0 to A10, the JIS and ISO B sizes,
// Letter, Legal, the envelopes...) as the print system's media table has them, known
// without it: a file on the system's paper, or on one of these, never loads libcups.
struct StandardPaper {
    const char* ppd;       // its PPD name: "A4"
    const char* pwg;       // its PWG name: "iso_a4_210x297mm"
    int widthHundredthsMm; // as the media table has it, whatever unit defines it
    int lengthHundredthsMm;
};

const std::vector<StandardPaper>& StandardPaperTable();

// The unit that a PWG name defines its size in: inches for "na_letter_8.5x11in",
// millimetres for "iso_a4_210x297mm" and for any other name.
LengthUnit UnitOfPwgName(const std::string& pwg);

// The spellings of a name under which the media table is asked for a PPD name, in turn:
// the name as given, with only its first letter capital ("Letter" for "letter" and
// "LETTER"), and in lower case.
std::vector<std::string> PpdNameSpellings(const std::string& name);

// The paper under one of the PPD name's spellings; the whole sheet printable. nullopt
// where the name is none of the table's.
std::optional<Paper> StandardPaperNamed(const std::string& name);
