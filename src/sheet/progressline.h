#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// A line on a terminal that tells how far long work has got: shown once the work has
// taken a second, redrawn in place, and wiped when the work is done, so that what is
// said next starts a clean line.
class ProgressLine {
public:
    ProgressLine(std::FILE* terminal, std::string what);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(int done, int total);

private:
    void wipe();

    std::FILE* terminal_;
    std::string what_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t shownWidth_ = 0; // 0 while nothing is shown
};
