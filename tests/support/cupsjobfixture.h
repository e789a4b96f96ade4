#pragma once

#include "homefolder.h"
#include "platform/core/cups/cupsbackend.h"
#include "printservice.h"
#include "seams.h"

#include <QString>
#include <memory>

// What a test of print jobs through a private scheduler has around each test function:
// the print path's seams, a fresh program printer over that scheduler, a home of its own
// for the log. Made in init() and dropped in cleanup(): the seams go first, then the home.
class CupsJobFixture {
public:
    // Over the scheduler with the PDF printer.
    CupsJobFixture() { print_service::InstallCupsPrinter(print_service::WithPdfPrinter); }
    // Over the scheduler at socket, which may be host:port.
    explicit CupsJobFixture(const QString& socket) {
        print_service::UseSocket(socket);
        seams_.UsePrinter(std::make_unique<TPrinter>(std::make_unique<CupsBackend>()));
    }

    PrintSeams& Seams() { return seams_; }
    TestHome& Home() { return home_; }

private:
    TestHome home_;
    PrintSeams seams_;
};
