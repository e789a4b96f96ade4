#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TCanvas;

// Sizes are positions in sixteenths of an inch, shown in thousandths, drawn in dots.
std::int32_t PositionToThousandths(std::int16_t position);
// "3.000", ".500": a point before the last three digits.
std::string ThousandthsText(std::int32_t thousandths);

// W, the cookie's width, runs down the page; L, its length, runs across it.
// W is converted with PrtDpiY and L with PrtDpiX, each with its own axis.
struct CookieExtents {
    std::int32_t W = 0;
    std::int32_t L = 0;
};
CookieExtents CookieDots(std::int16_t widthPosition, std::int16_t lengthPosition);

// How many cookies fit on the printable area, as numbers and as the window shows them.
struct CookieCountTexts {
    std::int32_t acrossCount = 0;
    std::int32_t downCount = 0;
    std::string across;
    std::string down;
};
// How many cookies of W x L dots fit on the printable area; both counts are made
// before either text, so "Division by zero" leaves nothing half done.
CookieCountTexts CookieCounts(std::int32_t W, std::int32_t L);

using TNotifyEvent = std::function<void()>;

// Tiles the printable area column by column with cells L across and W down and
// draws a template in each; OnColumnDone follows every column.
void DrawCookieSheet(TCanvas& canvas, std::int32_t W, std::int32_t L, std::int32_t pageWidth,
                     std::int32_t pageHeight, bool printTabs, const TNotifyEvent& OnColumnDone);
void DrawCookie(TCanvas& canvas, std::int32_t Left, std::int32_t Top, std::int32_t W,
                std::int32_t L, bool printTabs);
