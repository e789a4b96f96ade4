#include "geometry.h"
#include "platform/errors.h"
#include "prt.h"

#include <QGuiApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    try {
        ReadPrinterMetrics();
        const CookieExtents dots = CookieDots(48, 48);
        const CookieCountTexts counts = CookieCounts(dots.W, dots.L);
        std::cout << PrtName << ": " << PrtPageWidth << " x " << PrtPageHeight << " dots at "
                  << PrtDpiX << " x " << PrtDpiY << " dpi\n"
                  << counts.across << ", " << counts.down << "\n";
    } catch (const Exception& e) {
        std::cerr << e.Message() << "\n";
        return 1;
    }
    return 0;
}
