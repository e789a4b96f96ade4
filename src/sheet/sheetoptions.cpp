/*
 * Turns command-line text into checked values for the sheet: sizes in inches become whole
 * sixteenths, and name=value strings become pairs for the queue. A size goes through
 * WithDecimalPoint, is split into digit strings and is computed in integer ten-thousandths of an
 * inch, so no rounding can hide an inexact size. InchesText goes the other way and words the
 * nearest sizes in a refusal. Bad input ends in a UsageError that repeats the option.
 */
#include "sheetoptions.h"

#include <algorithm>

namespace {

constexpr int minSixteenths = 8;   // half an inch
constexpr int maxSixteenths = 128; // eight inches
constexpr int tenThousandthsPerSixteenth = 625;
constexpr int fractionDigits = 4; // a sixteenth of an inch is .0625

} // namespace

std::string InchesText(int sixteenths) {
    std::string text = std::to_string(sixteenths / 16);
    int rest = sixteenths % 16 * tenThousandthsPerSixteenth;
    if (rest == 0)
        return text;
    std::string fraction = std::to_string(rest);
    // Pads on the left: 49 sixteenths leave a rest of 625, which must read .0625 and not .625.
    fraction.insert(0, std::size_t(fractionDigits) - fraction.size(), '0');
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return (text == "0" ? "" : text) + "." + fraction;
}

std::string WithDecimalPoint(std::string text, const std::string& localePoint) {
    // An empty separator would be found at every position, and the loop would insert points
    // without end.
    if (localePoint.empty() || localePoint == ".")
        return text;
    for (std::size_t at = text.find(localePoint); at != std::string::npos;
         at = text.find(localePoint, at + 1))
        text.replace(at, localePoint.size(), ".");
    return text;
}

std::int16_t SixteenthsOf(const std::string& option, const std::string& inches,
                          const std::string& localePoint) {
    const std::string read = WithDecimalPoint(inches, localePoint);
    const std::size_t point = read.find('.');
    std::string whole = read.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : read.substr(point + 1);
    const auto digits = [](const std::string& text) {
        return text.find_first_not_of("0123456789") == std::string::npos;
    };
    // An empty string passes digits, so "3." and ".5" are accepted and a lone point needs the last
    // test.
    if (!digits(whole) || !digits(fraction) || (whole.empty() && fraction.empty()))
        throw UsageError(option + " " + inches + ": not a size in inches (for instance 3 or 2.5)");
    // Leading zeros are part of a number, not of its size.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Must come before resize cuts the fraction to four digits: 3.06250 is accepted, but 3.06251
    // would otherwise pass as 3.0625.
    const bool beyondGrid = fraction.size() > std::size_t(fractionDigits) &&
                            fraction.find_first_not_of('0', fractionDigits) != std::string::npos;
    fraction.resize(fractionDigits, '0');
    // At most four digits keep value below 100000000, which fits even a 32-bit long.
    if (whole.size() > 4)
        throw UsageError(option + " " + inches + ": out of range, from .5 to 8 inches");
    const long value = std::stol(whole.empty() ? "0" : whole) * 10000 + std::stol(fraction);
    // For 3.1 the value is 31000 and lower is 49, so the refusal names 3.0625 and 3.125.
    const long lower = value / tenThousandthsPerSixteenth;
    if (value < long(minSixteenths) * tenThousandthsPerSixteenth ||
        value > long(maxSixteenths) * tenThousandthsPerSixteenth)
        throw UsageError(option + " " + inches + ": out of range, from .5 to 8 inches");
    if (beyondGrid || value % tenThousandthsPerSixteenth != 0)
        throw UsageError(option + " " + inches +
                         ": not a whole number of sixteenths of an inch; the nearest are " +
                         InchesText(int(lower)) + " and " + InchesText(int(lower) + 1));
    return std::int16_t(lower);
}

std::vector<std::pair<std::string, std::string>>
PrinterOptionsOf(const std::vector<std::string>& given,
                 const std::vector<std::string>& setBySheet) {
    // What the command has an option of its own for.
    static const std::vector<std::pair<std::string, std::string>> instead{
        {"media", "--paper"},         {"PageSize", "--paper"},
        {"PageRegion", "--paper"},    {"copies", "--copies"},
        {"landscape", "--landscape"}, {"orientation-requested", "--landscape or --portrait"},
    };
    std::vector<std::pair<std::string, std::string>> options;
    for (const std::string& option : given) {
        // Splits at the first equals sign, so a value may be empty or hold further ones.
        const std::size_t equals = option.find('=');
        if (equals == 0 || equals == std::string::npos)
            throw UsageError("--option " + option +
                             ": name=value is needed (for instance "
                             "ColorModel=RGB)");
        const std::string name = option.substr(0, equals);
        if (std::find(setBySheet.begin(), setBySheet.end(), name) != setBySheet.end()) {
            // The refusal is already decided by setBySheet; this lookup only chooses the advice in
            // its message.
            const auto other = std::find_if(instead.begin(), instead.end(),
                                            [&name](const auto& o) { return o.first == name; });
            std::string why = "--option " + option;
            why += ": the sheet sets " + name;
            why += other != instead.end() ? " itself; ask with " + other->second
                                          : " itself, so that its ink is where it is drawn";
            throw UsageError(why);
        }
        // Repeated names are all kept, in the order given.
        options.emplace_back(name, option.substr(equals + 1));
    }
    return options;
}
