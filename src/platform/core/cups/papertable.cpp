/*
 * Matches paper names from several naming schemes against libcups's media table and turns the
 * entry found into a Paper with a key and a size in points. The lookup in mediaNamed serves both
 * sides: PrintersPaper uses it to compare papers by size, PaperNamed to build one, and SystemPaper
 * rests on PaperNamed.
 */
#include "platform/core/cups/papertable.h"

#include <QLocale>
#include <QString>
#include <cups/cups.h>

namespace {

// The table's entry under name: the PPD names are kept case by case, the PWG and legacy
// names in lower case.
const pwg_media_t* mediaNamed(const std::string& name) {
    const std::vector<std::string> spellings = PpdNameSpellings(name);
    for (const std::string& ppd : spellings)
        if (const pwg_media_t* media = pwgMediaForPPD(ppd.c_str()))
            return media;
    // The last spelling is used as the lower-case one, so PpdNameSpellings must return at least
    // one and keep that one at the end.
    const std::string& lower = spellings.back();
    if (const pwg_media_t* media = pwgMediaForPWG(lower.c_str()))
        return media;
    return pwgMediaForLegacy(lower.c_str());
}

// A paper's name without its variant: "A4" of "A4.Borderless". A size by its measures
// ("Custom.8x10in") has none.
std::string withoutVariant(const std::string& name) {
    // Cut at its dot, "Custom.8x10in" would become "Custom" and lose its size.
    if (QString::fromStdString(name).startsWith("custom.", Qt::CaseInsensitive))
        return name;
    return name.substr(0, name.find('.'));
}

bool sameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::string PrintersPaper(const std::vector<std::string>& papers, const std::string& wanted) {
    for (const std::string& paper : papers)
        if (sameName(paper, wanted))
            return paper;
    // Runs only once no entry equals wanted, so a plain "A4" wins over an earlier "A4.Borderless".
    // Only the printer's side is stripped: a wanted "A4.Tray1" does not match "A4.Borderless"
    // here.
    for (const std::string& paper : papers)
        if (sameName(withoutVariant(paper), wanted))
            return paper;
    const pwg_media_t* media = mediaNamed(wanted);
    if (!media)
        return {};
    std::string variant;
    for (const std::string& paper : papers) {
        const pwg_media_t* own = mediaNamed(withoutVariant(paper));
        // Width and length are compared as exact integers and in order, so a sheet turned on its
        // side is another paper.
        if (!own || own->width != media->width || own->length != media->length)
            continue;
        // With "A4.Borderless" before "A4" and "iso_a4_210x297mm" wanted, the first is only
        // remembered in variant and the second is returned. The first variant is the result when
        // the loop ends without a plain entry.
        if (withoutVariant(paper) == paper)
            return paper;
        if (variant.empty())
            variant = paper;
    }
    return variant;
}

std::optional<Paper> PaperNamed(const std::string& name) {
    if (std::optional<Paper> standard = StandardPaperNamed(name))
        return standard;
    const pwg_media_t* media = mediaNamed(name);
    if (!media || media->width <= 0 || media->length <= 0)
        return std::nullopt;
    // A std::string must not be made from a null pointer, so an entry without a PWG name gives an
    // empty one.
    const std::string pwg = media->pwg ? media->pwg : "";
    const LengthUnit unit = UnitOfPwgName(pwg);
    Paper paper;
    paper.key = media->ppd ? media->ppd : pwg;
    paper.sizePoints = {PointsOfHundredthsMm(media->width, unit),
                        PointsOfHundredthsMm(media->length, unit)};
    return paper;
}

Paper SystemPaper() {
    if (const std::optional<Paper> system = PaperNamed(SystemPaperName()))
        return *system;
    // The dereference relies on PaperNamed finding both names. A locale with UK imperial measures
    // gets A4 too.
    return *PaperNamed(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? "Letter"
                                                                                          : "A4");
}

std::vector<std::string> StandardPapers() {
    std::vector<std::string> papers;
    for (const StandardPaper& paper : StandardPaperTable())
        papers.emplace_back(paper.ppd);
    return papers;
}
