/*
 * Packs colours into one integer, reads their channels back, and holds the pen settings for
 * drawing; a new pen is solid black, one dot wide.
 */
#pragma once

#include <cstdint>

// Colours as the platform keeps them: 0x00BBGGRR.
using TColor = std::uint32_t;

// Masking keeps each channel within its own byte, so 256 becomes 0 instead of spilling into the
// next one; RGB(0, 128, 0) gives 0x00008000.
constexpr TColor RGB(int red, int green, int blue) {
    return TColor(red & 0xFF) | TColor(green & 0xFF) << 8 | TColor(blue & 0xFF) << 16;
}
constexpr int GetRValue(TColor c) {
    return int(c & 0xFF);
}
constexpr int GetGValue(TColor c) {
    // The shift binds before the mask: 0x00008000 moves down to 0x80, giving 128.
    return int(c >> 8 & 0xFF);
}
constexpr int GetBValue(TColor c) {
    return int(c >> 16 & 0xFF);
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clGreen = RGB(0, 128, 0);
constexpr TColor clBlue = RGB(0, 0, 255);

enum TPenStyle { psSolid, psDash, psDot, psDashDot };

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint& o) const { return X == o.X && Y == o.Y; }
};

// A canvas's pen: what the lines and arcs drawn from now on are drawn with.
class TPen {
public:
    int Width() const { return width_; }
    TPenStyle Style() const { return style_; }
    TColor Color() const { return color_; }

    void SetWidth(int dots) { width_ = dots; }
    void SetStyle(TPenStyle style) { style_ = style; }
    void SetColor(TColor color) { color_ = color; }

private:
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TColor color_ = clBlack;
};
