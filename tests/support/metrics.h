#pragma once

#include <QString>
#include <string>

// The five printer metrics as the program keeps them, for tests that set or read them.
struct Metrics {
    std::string name;
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    bool operator==(const Metrics& o) const {
        return name == o.name && width == o.width && height == o.height && dpiX == o.dpiX &&
               dpiY == o.dpiY;
    }
};

Metrics CurrentMetrics();
void SetMetrics(const Metrics& m);
// "LanternfoldPDF 2479x3508 300x300dpi"
QString MetricsText(const Metrics& m);
QString MetricsText();
// For QCOMPARE.
char* toString(const Metrics& m);
