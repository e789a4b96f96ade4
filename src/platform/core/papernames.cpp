#include "platform/core/papernames.h"

#include "platform/core/page/pageframe.h"

#include <cups/cups.h>
#include <string_view>

namespace {

constexpr double hundredthsPerMillimetre = 100;
constexpr double hundredthsPerInch = 2540;

std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string firstCapital(const std::string& text) {
    std::string out = lowerCase(text);
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// The table's entry under name: the PPD names are kept case by case, the PWG and legacy
// names in lower case.
const pwg_media_t* mediaNamed(const std::string& name) {
    for (const std::string& ppd : {name, firstCapital(name), lowerCase(name)})
        if (const pwg_media_t* media = pwgMediaForPPD(ppd.c_str()))
            return media;
    const std::string lower = lowerCase(name);
    if (const pwg_media_t* media = pwgMediaForPWG(lower.c_str()))
        return media;
    return pwgMediaForLegacy(lower.c_str());
}

// A side in points from the hundredths of a millimetre the table keeps, by way of the
// unit the size is defined in: A4's 210 mm is 595.2755905511812 points, as from the
// millimetres themselves.
double points(int hundredths, bool inches) {
    return inches ? hundredths / hundredthsPerInch * pointsPerInch
                  : hundredths / hundredthsPerMillimetre * (pointsPerInch / millimetresPerInch);
}

} // namespace

std::optional<Paper> PaperNamed(const std::string& name) {
    const pwg_media_t* media = mediaNamed(name);
    if (!media || media->width <= 0 || media->length <= 0)
        return std::nullopt;
    const std::string_view pwg = media->pwg ? media->pwg : "";
    const bool inches = pwg.size() >= 2 && pwg.substr(pwg.size() - 2) == "in";
    Paper paper;
    paper.key = media->ppd ? media->ppd : std::string(pwg);
    paper.sizePoints = {points(media->width, inches), points(media->length, inches)};
    return paper;
}
