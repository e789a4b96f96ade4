#pragma once

#include "platform/core/page/graphics.h"

#include <optional>
#include <string>

// The colour that text names, as --color takes it: an SVG colour keyword in any case
// ("red", "Dark Olive Green"), or #RGB, #RRGGBB, #AARRGGBB, #RRRGGGBBB or #RRRRGGGGBBBB
// (the alpha is not kept); nullopt for anything else.
std::optional<TColor> ColourOf(const std::string& text);
