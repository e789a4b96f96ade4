/*
 * Finds a standard paper by its PPD name without asking the print system. StandardPaperNamed tries
 * each spelling from PpdNameSpellings against the table, takes the unit from the matching row's
 * PWG name and converts the row's size to points with it.
 */
#include "platform/core/standardpapers.h"

#include <QString>
#include <string_view>

// Built on the first call and shared from then on. Sizes are in hundredths of a millimetre, with
// inches counted as 2540 and fractions cut off: Letter's 8.5 in gives 21590, and Env10's 4.125 in
// is 10477.5, held as 10477.
const std::vector<StandardPaper>& StandardPaperTable() {
    static const std::vector<StandardPaper> table{
        {"A0", "iso_a0_841x1189mm", 84100, 118900},
        {"A1", "iso_a1_594x841mm", 59400, 84100},
        {"A2", "iso_a2_420x594mm", 42000, 59400},
        {"A3", "iso_a3_297x420mm", 29700, 42000},
        {"A4", "iso_a4_210x297mm", 21000, 29700},
        {"A5", "iso_a5_148x210mm", 14800, 21000},
        {"A6", "iso_a6_105x148mm", 10500, 14800},
        {"A7", "iso_a7_74x105mm", 7400, 10500},
        {"A8", "iso_a8_52x74mm", 5200, 7400},
        {"A9", "iso_a9_37x52mm", 3700, 5200},
        {"A10", "iso_a10_26x37mm", 2600, 3700},
        {"B0", "jis_b0_1030x1456mm", 103000, 145600},
        {"B1", "jis_b1_728x1030mm", 72800, 103000},
        {"B2", "jis_b2_515x728mm", 51500, 72800},
        {"B3", "jis_b3_364x515mm", 36400, 51500},
        {"B4", "jis_b4_257x364mm", 25700, 36400},
        {"B5", "jis_b5_182x257mm", 18200, 25700},
        {"B6", "jis_b6_128x182mm", 12800, 18200},
        {"ISOB0", "iso_b0_1000x1414mm", 100000, 141400},
        {"ISOB1", "iso_b1_707x1000mm", 70700, 100000},
        {"ISOB2", "iso_b2_500x707mm", 50000, 70700},
        {"ISOB3", "iso_b3_353x500mm", 35300, 50000},
        {"ISOB4", "iso_b4_250x353mm", 25000, 35300},
        {"ISOB5", "iso_b5_176x250mm", 17600, 25000},
        {"ISOB6", "iso_b6_125x176mm", 12500, 17600},
        {"Letter", "na_letter_8.5x11in", 21590, 27940},
        {"Legal", "na_legal_8.5x14in", 21590, 35560},
        {"Executive", "na_executive_7.25x10.5in", 18415, 26670},
        {"Statement", "na_invoice_5.5x8.5in", 13970, 21590},
        {"Tabloid", "na_ledger_11x17in", 27940, 43180},
        {"Folio", "om_folio_210x330mm", 21000, 33000},
        {"Quarto", "na_quarto_8.5x10.83in", 21590, 27508},
        {"10x14", "na_10x14_10x14in", 25400, 35560},
        {"11x17", "oe_11x17in_11x17in", 27940, 43180},
        {"EnvC4", "iso_c4_229x324mm", 22900, 32400},
        {"EnvC5", "iso_c5_162x229mm", 16200, 22900},
        {"EnvC6", "iso_c6_114x162mm", 11400, 16200},
        {"EnvDL", "iso_dl_110x220mm", 11000, 22000},
        {"Env10", "na_number-10_4.125x9.5in", 10477, 24130},
        {"EnvMonarch", "na_monarch_3.875x7.5in", 9842, 19050},
        {"Postcard", "jpn_hagaki_100x148mm", 10000, 14800},
    };
    return table;
}

LengthUnit UnitOfPwgName(const std::string& pwg) {
    const std::string_view name = pwg;
    // The length check comes first, since size() - 2 would wrap around for a name shorter than two
    // characters.
    return name.size() >= 2 && name.substr(name.size() - 2) == "in" ? LengthUnit::Inch
                                                                    : LengthUnit::Millimetre;
}

std::vector<std::string> PpdNameSpellings(const std::string& name) {
    const QString given = QString::fromStdString(name);
    // For "a4" this gives "a4", "A4" and "a4", of which the second is in the table. An empty name
    // gives three empty spellings, which match no row.
    return {name, (given.left(1).toUpper() + given.mid(1).toLower()).toStdString(),
            given.toLower().toStdString()};
}

std::optional<Paper> StandardPaperNamed(const std::string& name) {
    for (const std::string& variant : PpdNameSpellings(name))
        for (const StandardPaper& standard : StandardPaperTable())
            if (variant == standard.ppd) {
                // Both sides are converted in the same unit: inches for Letter, although its row
                // holds millimetres.
                const LengthUnit unit = UnitOfPwgName(standard.pwg);
                Paper paper;
                // The key is the table's spelling, not the caller's: asking for "LETTER" returns
                // "Letter".
                paper.key = standard.ppd;
                paper.sizePoints = {PointsOfHundredthsMm(standard.widthHundredthsMm, unit),
                                    PointsOfHundredthsMm(standard.lengthHundredthsMm, unit)};
                return paper;
            }
    return std::nullopt;
}
