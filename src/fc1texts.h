#pragma once

#include "platform/core/page/graphics.h"

#include <QStringList>

// The words the window shows.
namespace fc1_texts {

QStringList InfoLines();

inline const char rightsPanel[] =
    "(c) Brisquelle, Inc. All rights reserved.  www.brisquelle.example";
inline const char versionPanel[] = "Version 1.0a";
inline const char datePanel[] = "03-08-2001";

struct AdVariant {
    TColor color;
    QStringList lines;
};
// The four messages of the ad panel, by variant number.
const AdVariant& AdVariantAt(int variant);
inline constexpr int adVariantCount = 4;

} // namespace fc1_texts
