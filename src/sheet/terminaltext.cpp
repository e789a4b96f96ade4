/*
 * Rewrites text so that control characters reach a terminal as visible escapes. TerminalText walks
 * the string once: ASCII is copied or handed to escapeOf, and from 0x80 up sequenceLength decides
 * whether a whole sequence is taken or a single byte written as hex. No state is kept between
 * calls.
 */
#include "terminaltext.h"

#include <cstdio>

namespace {

constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteCharacter = 0x7f;
constexpr unsigned char c1Lead = 0xc2; // C1 controls are U+0080 to U+009F: C2 80 to C2 9F
constexpr unsigned char c1Last = 0x9f;

std::string hex(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string escapeOf(unsigned char c) {
    switch (c) {
    case 0x1b:
        return "\\e";
    case '\r':
        return "\\r";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\\':
        return "\\\\";
    default:
        return hex("\\x%02x", c);
    }
}

// The length of the well-formed UTF-8 sequence at text[i], 0 where there is none.
std::size_t sequenceLength(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t length = lead >= 0xf0 && lead <= 0xf4    ? 4
                               : lead >= 0xe0                  ? 3
                               : lead >= c1Lead && lead < 0xe0 ? 2
                                                               : 0;
    // A sequence cut off by the end of the text counts as none, which also keeps the reads below
    // inside the string.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xc0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    const unsigned char second = byte(i + 1);
    // E0 9F would encode what fits in two bytes, ED A0 begins the surrogates at U+D800, and F4 90
    // is already U+110000.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;
    return length;
}

} // namespace

std::string TerminalText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < firstPrintable || c == deleteCharacter || c == '\\') {
            shown += escapeOf(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            shown += char(c);
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            // One byte is consumed, so what follows is judged afresh: E2 1B comes out as \xe2\e,
            // the escape character still caught.
            shown += hex("\\x%02x", c);
            ++i;
        } else if (c == c1Lead && static_cast<unsigned char>(text[i + 1]) <= c1Last) {
            // After C2 the second byte equals the code point: C2 85 is U+0085.
            shown += hex("\\u%04x", static_cast<unsigned char>(text[i + 1]));
            i += length;
        } else {
            shown.append(text, i, length);
            i += length;
        }
    }
    return shown;
}
