#include "platform/core/cups/papertable.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cups/cups.h>
#include <string_view>

namespace {

// The table's entry under name: the PPD names are kept case by case, the PWG and legacy
// names in lower case.
const pwg_media_t* mediaNamed(const std::string& name) {
    const QString given = QString::fromStdString(name);
    const QByteArray lower = given.toLower().toUtf8();
    const QByteArray capital = (given.left(1).toUpper() + given.mid(1).toLower()).toUtf8();
    for (const QByteArray& ppd : {QByteArray::fromStdString(name), capital, lower})
        if (const pwg_media_t* media = pwgMediaForPPD(ppd.constData()))
            return media;
    if (const pwg_media_t* media = pwgMediaForPWG(lower.constData()))
        return media;
    return pwgMediaForLegacy(lower.constData());
}

// A paper's name without its variant: "A4" of "A4.Borderless". A size by its measures
// ("Custom.8x10in") has none.
std::string withoutVariant(const std::string& name) {
    if (QString::fromStdString(name).startsWith("custom.", Qt::CaseInsensitive))
        return name;
    return name.substr(0, name.find('.'));
}

bool sameName(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The standard page sizes of printer descriptions.
const char* const standardPapers[] = {"A0",
                                      "A1",
                                      "A2",
                                      "A3",
                                      "A4",
                                      "A5",
                                      "A6",
                                      "A7",
                                      "A8",
                                      "A9",
                                      "A10",
                                      "B0",
                                      "B1",
                                      "B2",
                                      "B3",
                                      "B4",
                                      "B5",
                                      "B6",
                                      "ISOB0",
                                      "ISOB1",
                                      "ISOB2",
                                      "ISOB3",
                                      "ISOB4",
                                      "ISOB5",
                                      "ISOB6",
                                      "C3",
                                      "C4",
                                      "C5",
                                      "C6",
                                      "Letter",
                                      "Legal",
                                      "Executive",
                                      "Statement",
                                      "Tabloid",
                                      "Ledger",
                                      "Folio",
                                      "Quarto",
                                      "10x14",
                                      "11x17",
                                      "EnvC4",
                                      "EnvC5",
                                      "EnvC6",
                                      "EnvDL",
                                      "Env10",
                                      "EnvMonarch",
                                      "Postcard",
                                      "DoublePostcard"};

} // namespace

std::string PrintersPaper(const std::vector<std::string>& papers, const std::string& wanted) {
    for (const std::string& paper : papers)
        if (sameName(paper, wanted))
            return paper;
    for (const std::string& paper : papers)
        if (sameName(withoutVariant(paper), wanted))
            return paper;
    const pwg_media_t* media = mediaNamed(wanted);
    if (!media)
        return {};
    std::string variant;
    for (const std::string& paper : papers) {
        const pwg_media_t* own = mediaNamed(withoutVariant(paper));
        if (!own || own->width != media->width || own->length != media->length)
            continue;
        if (withoutVariant(paper) == paper)
            return paper;
        if (variant.empty())
            variant = paper;
    }
    return variant;
}

std::optional<Paper> PaperNamed(const std::string& name) {
    const pwg_media_t* media = mediaNamed(name);
    if (!media || media->width <= 0 || media->length <= 0)
        return std::nullopt;
    const std::string pwg = media->pwg ? media->pwg : "";
    const LengthUnit unit = UnitOfPwgName(pwg);
    Paper paper;
    paper.key = media->ppd ? media->ppd : pwg;
    paper.sizePoints = {PointsOfHundredthsMm(media->width, unit),
                        PointsOfHundredthsMm(media->length, unit)};
    return paper;
}

LengthUnit UnitOfPwgName(const std::string& pwg) {
    const std::string_view name = pwg;
    return name.size() >= 2 && name.substr(name.size() - 2) == "in" ? LengthUnit::Inch
                                                                    : LengthUnit::Millimetre;
}

Paper SystemPaper() {
    if (const std::optional<Paper> system = PaperNamed(SystemPaperName()))
        return *system;
    return *PaperNamed(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? "Letter"
                                                                                          : "A4");
}

std::vector<std::string> StandardPapers() {
    std::vector<std::string> papers;
    for (const char* name : standardPapers)
        if (const std::optional<Paper> paper = PaperNamed(name);
            paper && std::find(papers.begin(), papers.end(), paper->key) == papers.end())
            papers.push_back(paper->key);
    return papers;
}
