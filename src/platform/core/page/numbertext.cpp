/*
 * Formats numbers without regard to locale, so the decimal sign is a point.
 */
#include "platform/core/page/numbertext.h"

#include <charconv>
#include <cmath>

void AppendNumber(QByteArray& out, double value, int decimals) {
    char text[48];
    const double rounded = std::round(value);
    std::to_chars_result end{};
    if (std::abs(value - rounded) < 1e-9 && std::abs(rounded) < 1e15) {
        end = std::to_chars(text, text + sizeof text, static_cast<long long>(rounded));
    } else {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        // 2.5 is written as 2.5000 and cut to 2.5; 12.99999 rounds to 13.0000, loses its zeros,
        // then its point.
        while (end.ptr[-1] == '0')
            --end.ptr;
        if (end.ptr[-1] == '.')
            --end.ptr;
    }
    out.append(text, int(end.ptr - text));
}
