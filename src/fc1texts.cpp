/*
 * Supplies the longer texts of the window: the instructions and the messages of the ad panel.
 * InfoLines builds a new list on each call, while the ad messages are built once and handed out by
 * reference. Each message is a colour and its own lines, with a shared closing added, so the
 * request to wait for printing shows whichever message is drawn.
 */
#include "fc1texts.h"

#include <array>

namespace fc1_texts {

// One entry is one line on screen: the form joins them with line breaks, and an empty string gives
// a blank line.
QStringList InfoLines() {
    return {
        "Lanternfold is freeware from Brisquelle, Inc.: free of charge, for personal use.",
        "You may use it to print fortune cookie templates for yourself, your family",
        "and your friends. You may not sell, rent or redistribute this program, on",
        "its own or with other software, without written permission from Brisquelle.",
        "Printed sheets and the cookies made from them may be sold only by the person",
        "who printed them, and only when the sale credits Brisquelle as the maker of",
        "the templates. All other rights are reserved by Brisquelle, Inc.",
        "",
        "To use this software:",
        "1. Printer Setup -- select the printer, paper size, # of copies and orientation.",
        "2. Cookie Size -- use the up/down arrows at the end ot the Width and Length to set ",
        "the size you want the fortune cookies to print.  The number of fortune cookies",
        "that will fit on the sheet will be shown just below.",
        "3. Select Print Color - default is Black.  ",
        "4. Print -- click print when ready to print the sheet of fortune cookies.  ",
        "",
        "",
        "Thank you for using Lanternfold. News, other templates and our other",
        "programs are at www.brisquelle.example. Teachers and demonstrators may",
        "use Lanternfold in classes and demonstrations, provided that Brisquelle",
        "is named as the maker of the program to everybody who attends.",
    };
}

namespace {

// The leading empty string separates this block from the message above it.
const QStringList closingLines{
    "",
    "Brisquelle Freeware development is paid for by your",
    "orders of Brisquelle products, Thank you.",
    "",
    "Wait for Printing to complete, before pressing Continue.",
    "",
};

const char paperPageLine[] = "Visit www.brisquelle.example/paper for our paper craft programs.";

QStringList withClosing(const QStringList& lines) {
    return lines + closingLines;
}

// Built on the first call, not at program start, because the entries copy closingLines, which must
// be constructed by then. Code that runs during static initialisation in another file can't count
// on that.
const std::array<AdVariant, adVariantCount>& variants() {
    // The array size is adVariantCount, which is also the bound FillAdText gives to Random; a new
    // message needs both changed together.
    static const std::array<AdVariant, adVariantCount> all{{
        {clRed, withClosing({paperPageLine, "Brisquelle Label Loom",
                             "designs and prints labels for jars, gifts and folders",
                             "as easily as this sheet of fortune cookies."})},
        {clBlack, withClosing({"Visit www.brisquelle.example/recipes to see the Recipe Keeper.",
                               "Brisquelle, Inc. presents the Recipe Keeper:",
                               "your family's recipes on cards, in one place."})},
        {clGreen, withClosing({paperPageLine, "Brisquelle Place-Card Press",
                               "sets out and prints place cards for every table",
                               "as easily as this sheet of fortune cookies."})},
        {clBlue, withClosing({"Visit www.brisquelle.example/banners to see the Banner Builder.", "",
                              "Brisquelle, Inc. presents the Banner Builder,",
                              "which makes long banners from sheets of paper.",
                              "Letters of any size, one sheet after another,",
                              "with edges that line up when you join them,",
                              "for parties, shops, classrooms and fairs.", ""})},
    }};
    return all;
}

} // namespace

// The reference stays valid until the program ends. A number outside 0 to 3 makes at() throw
// std::out_of_range; a negative one becomes a huge index and is caught the same way.
const AdVariant& AdVariantAt(int variant) {
    return variants().at(std::size_t(variant));
}

} // namespace fc1_texts
