/*
 * Keeps one terminal line up to date by overwriting it, with shownWidth_ telling whether there is
 * anything to overwrite or wipe.
 */
#include "progressline.h"

#include <utility>

namespace {

constexpr std::chrono::milliseconds quietFor{1000};

} // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::string what)
    : terminal_(terminal), what_(std::move(what)) {}

ProgressLine::~ProgressLine() {
    wipe();
}

void ProgressLine::Update(int done, int total) {
    if (done >= total) {
        wipe();
        return;
    }
    // The delay holds back only the first showing; later calls redraw at once.
    if (shownWidth_ == 0 && std::chrono::steady_clock::now() - start_ < quietFor)
        return;
    const std::string line = "lanternfold-sheet: " + what_ + ": " + std::to_string(done) + " of " +
                             std::to_string(total) + " bands";
    std::fprintf(terminal_, "\r%s", line.c_str());
    std::fflush(terminal_);
    shownWidth_ = line.size();
}

void ProgressLine::wipe() {
    if (shownWidth_ == 0)
        return;
    // Blanks exactly the width shown; the zero set afterwards makes the destructor's wipe harmless
    // after a finished Update.
    std::fprintf(terminal_, "\r%s\r", std::string(shownWidth_, ' ').c_str());
    std::fflush(terminal_);
    shownWidth_ = 0;
}
