#pragma once

#include <QByteArray>
#include <QtGlobal>

// The print path's time limits shortened while one lives, for a case that waits for a
// silent service to pass them; the limits before are back once it goes. Everything else
// runs with the program's own limits (10 and 60 seconds), which load cannot reach.
class ShortLimits {
public:
    static constexpr int readSeconds = 3;
    static constexpr int handOverSeconds = 6;

    ShortLimits(int read = readSeconds, int handOver = handOverSeconds)
        : read_(qgetenv(readVariable)), handOver_(qgetenv(handOverVariable)) {
        qputenv(readVariable, QByteArray::number(read));
        qputenv(handOverVariable, QByteArray::number(handOver));
    }
    ~ShortLimits() {
        restore(readVariable, read_);
        restore(handOverVariable, handOver_);
    }
    ShortLimits(const ShortLimits&) = delete;
    ShortLimits& operator=(const ShortLimits&) = delete;

private:
    static constexpr char readVariable[] = "LANTERNFOLD_READ_LIMIT_SECONDS";
    static constexpr char handOverVariable[] = "LANTERNFOLD_HANDOVER_LIMIT_SECONDS";

    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray read_;
    QByteArray handOver_;
};
