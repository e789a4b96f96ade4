/*
 * Answers the print backend's requests from CUPS. The list of printers is read here over a
 * time-limited connection made for that one read, while papers, metrics and documents are left to
 * cups_info and CupsDocument. A context is rechecked by reading it again for its own printer and
 * settings.
 */
#include "cupsbackend.h"

#include "cupsconnection.h"
#include "cupsdocument.h"
#include "cupsprinterinfo.h"
#include "errors.h"

#include <cups/cups.h>

PrintBackend::Destinations CupsBackend::Enumerate() {
    CupsConnection connection(ReadLimitSeconds());
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(connection.Http(), &dests);
    connection.ThrowIfTimedOut();
    // No printers and a failed request both give 0; a throw tells the failure apart, and a mere
    // "not found" stays an empty list.
    if (count == 0)
        ThrowIfRequestFailed();
    Destinations found;
    for (int i = 0; i < count; ++i) {
        std::string name = dests[i].name;
        if (dests[i].instance)
            name += std::string("/") + dests[i].instance;
        // Copied before name is moved into the list, so the default has the same "queue/instance"
        // text as its entry.
        if (dests[i].is_default)
            found.defaultName = name;
        found.names.push_back(std::move(name));
    }
    cupsFreeDests(count, dests);
    return found;
}

std::vector<std::string> CupsBackend::Papers(const std::string& printer) {
    return cups_info::Papers(printer);
}

std::unique_ptr<DeviceContext> CupsBackend::CreateContext(const std::string& printer,
                                                          const PrinterSettings& settings) {
    return cups_info::ReadContext(printer, settings);
}

std::unique_ptr<DeviceContext> CupsBackend::Recheck(std::unique_ptr<DeviceContext> dc) {
    // The scheduler stamps configuration changes to the second only, so the answers
    // themselves are compared: a change that alters none of them needs no new handle.
    std::unique_ptr<DeviceContext> now = cups_info::ReadContext(dc->printer, dc->settings);
    // Equal answers give the caller its own object back; a null read, for a queue or paper that is
    // gone, is returned as null.
    if (now && now->horzResDots == dc->horzResDots && now->vertResDots == dc->vertResDots &&
        now->dpiX == dc->dpiX && now->dpiY == dc->dpiY && now->page == dc->page)
        return dc;
    return now;
}

std::unique_ptr<PrintDocument> CupsBackend::BeginDocument(const DeviceContext& dc,
                                                          const std::string& title) {
    return CupsDocument::Open(dc, title);
}
