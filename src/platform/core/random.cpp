/*
 * Draws numbers from one shared engine, so equal seeds give equal sequences, and reads the UTC
 * time of day.
 */
#include "platform/core/random.h"

#include <QDateTime>
#include <random>

namespace {
std::mt19937& generator() {
    static std::mt19937 engine;
    return engine;
}
} // namespace

void RandSeed(std::uint32_t seed) {
    generator().seed(seed);
}

int Random(int range) {
    if (range <= 0)
        return 0;
    return std::uniform_int_distribution<int>(0, range - 1)(generator());
}

std::int32_t UtcMillisecondsOfDay() {
    const QTime now = QDateTime::currentDateTimeUtc().time();
    // 23:59:59.999 gives 86399999, well within 32 bits.
    return ((now.hour() * 60 + now.minute()) * 60 + now.second()) * 1000 + now.msec();
}
