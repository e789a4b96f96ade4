#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kind-of-tag names; the log names the one chosen.
extern std::vector<std::string> TagKinds;
void CreateTagKinds();

// Where every print job leaves its log, replacing the one before.
std::string PrintLogPath();

// One print job: the metrics read afresh, one page of templates on the current
// printer, and the log of it saved at PrintLogPath(). The count and size texts
// are logged as the window shows them.
void PrintCookieSheet(std::int16_t widthPosition, std::int16_t lengthPosition,
                      const std::string& acrossText, const std::string& downText,
                      const std::string& widthText, const std::string& lengthText, int kindIndex,
                      bool printTabs);
