#pragma once

#include <cstdint>

// The program's pseudo-random generator.
void RandSeed(std::uint32_t seed);
// A number from 0 to range - 1, each equally likely.
int Random(int range);
// The time of day in UTC, in milliseconds since midnight.
std::int32_t UtcMillisecondsOfDay();
