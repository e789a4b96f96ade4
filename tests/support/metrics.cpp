/*
 * Copies the program's five printer metrics out to one value and back, so a test can save, alter
 * and restore them together, and turns them into text for messages.
 */
#include "metrics.h"

#include "prt.h"

#include <QTest>

Metrics CurrentMetrics() {
    return {PrtName, PrtPageWidth, PrtPageHeight, PrtDpiX, PrtDpiY};
}

void SetMetrics(const Metrics& m) {
    PrtName = m.name;
    PrtPageWidth = m.width;
    PrtPageHeight = m.height;
    PrtDpiX = m.dpiX;
    PrtDpiY = m.dpiY;
}

QString MetricsText(const Metrics& m) {
    return QString("%1 %2x%3 %4x%5dpi")
        .arg(QString::fromStdString(m.name))
        .arg(m.width)
        .arg(m.height)
        .arg(m.dpiX)
        .arg(m.dpiY);
}

QString MetricsText() {
    return MetricsText(CurrentMetrics());
}

// The returned string is newly allocated, and the caller must delete[] it.
char* toString(const Metrics& m) {
    return QTest::toString(MetricsText(m));
}
