#include "platform/core/cups/cupsbackend.h"

#include "platform/core/beside.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/cupsdocument.h"
#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/cups/queuelist.h"
#include "platform/core/cups/temporaryqueue.h"
#include "platform/core/errors.h"
#include "platform/core/printer.h"

#include <algorithm>
#include <cups/cups.h>

namespace {

// The longest browse for the printers that DNS-SD announces: it ends as soon as every one
// it found has answered, in under a second on a quiet network.
constexpr int announcedBrowseMs = 3000;

} // namespace

template <class Read> auto CupsBackend::beside(Read read) -> decltype(read()) {
    if (!whileWaiting_)
        return read();
    decltype(read()) answer{};
    Beside(whileWaiting_).Run(WithCupsSettings([&] { answer = read(); }));
    return answer;
}

void CupsBackend::ReadAheadDefault() {
    earlier_.StartReadAhead(std::make_unique<DefaultReadAhead>(
        [] { return defaultEntry(); },
        [](const cups_info::QueueEntry& named) {
            return cups_info::ReadContext(named.Name(), {}, &named);
        }));
}

PrintBackend::Destinations CupsBackend::Enumerate() {
    earlier_.Drop();
    return beside([] { return enumerate(); });
}

PrintBackend::Destinations CupsBackend::enumerate() {
    cups_info::AnnouncedPrinters announced(announcedBrowseMs);
    CupsConnection connection(ReadLimitSeconds());
    Destinations found;
    found.names = cups_info::QueueNames(connection);
    // libcups's default: the user's (LPDEST, PRINTER, lpoptions) before the service's.
    if (cups_dest_t* dest = cupsGetNamedDest(connection.Http(), nullptr, nullptr)) {
        const std::string name = cups_info::EntryName(*dest);
        cupsFreeDests(1, dest);
        if (std::find(found.names.begin(), found.names.end(), name) != found.names.end())
            found.defaultName = name;
    }
    connection.ThrowIfTimedOut();
    for (std::string& name : announced.Names(connection.LimitSeconds()))
        if (std::find(found.names.begin(), found.names.end(), name) == found.names.end())
            found.names.push_back(std::move(name));
    return found;
}

// A fifth of the time of the whole list, which the window needs only in Printer Setup.
std::string CupsBackend::DefaultName() {
    const EarlierAnswers::Entry entry =
        earlier_.Default([this] { return beside([] { return defaultEntry(); }); });
    return entry ? entry->Name() : std::string();
}

bool CupsBackend::HasPrinter(const std::string& printer) {
    earlier_.Drop();
    if (printer.find('/') != std::string::npos)
        return false; // an instance is the user's, in lpoptions, which only the list reads
    earlier_.KeepEntry(beside([&printer]() -> EarlierAnswers::Entry {
        CupsConnection connection(ReadLimitSeconds());
        const bool listed = cups_info::QueueListed(printer);
        connection.ThrowIfTimedOut();
        if (!listed) {
            ThrowIfRequestFailed();
            return nullptr;
        }
        // Known to the service: libcups asks it alone, with no look-up on the network.
        cups_dest_t* dest = cupsGetNamedDest(connection.Http(), printer.c_str(), nullptr);
        connection.ThrowIfTimedOut();
        return dest ? std::make_shared<const cups_info::QueueEntry>(dest) : nullptr;
    }));
    return earlier_.HasEntry();
}

// The default's whole entry, as CUPS-Get-Default answers with it; null without one.
std::shared_ptr<const cups_info::QueueEntry> CupsBackend::defaultEntry() {
    CupsConnection connection(ReadLimitSeconds());
    cups_dest_t* dest = cupsGetNamedDest(connection.Http(), nullptr, nullptr);
    connection.ThrowIfTimedOut();
    if (!dest) {
        // libcups ends every miss with "not found", a broken answer too: the service is
        // asked once more, so that only a service without a default gives none.
        ippDelete(cupsDoRequest(connection.Http(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
        connection.ThrowIfTimedOut();
        ThrowIfRequestFailed();
        return nullptr;
    }
    return std::make_shared<const cups_info::QueueEntry>(dest);
}

void CupsBackend::EndOneReading() noexcept {
    oneReading_ = false;
    earlier_.DropPpd();
}

PaperChoices CupsBackend::Papers(const std::string& printer) {
    earlier_.Drop();
    std::unique_ptr<cups_info::PpdDownload>* keep = oneReading_ ? earlier_.PpdSlot() : nullptr;
    return beside([&printer, keep] { return cups_info::Papers(printer, keep); });
}

std::unique_ptr<DeviceContext> CupsBackend::CreateContext(const std::string& printer,
                                                          const PrinterSettings& settings) {
    EarlierAnswers::ForContext earlier = earlier_.TakeForContext(printer, settings);
    if (earlier.context)
        return std::move(*earlier.context);
    return beside([&] {
        return cups_info::ReadContext(printer, settings, earlier.entry.get(), earlier.ppd.get());
    });
}

std::unique_ptr<DeviceContext> CupsBackend::Recheck(std::unique_ptr<DeviceContext> dc) {
    // The scheduler stamps configuration changes to the second only, so the answers
    // themselves are compared: a change that alters none of them needs no new handle.
    earlier_.Drop();
    std::unique_ptr<DeviceContext> now =
        beside([&dc] { return cups_info::ReadContext(dc->printer, dc->settings); });
    if (now && now->horzResDots == dc->horzResDots && now->vertResDots == dc->vertResDots &&
        now->dpiX == dc->dpiX && now->dpiY == dc->dpiY && now->page == dc->page)
        return dc;
    return now;
}

std::unique_ptr<PrintDocument> CupsBackend::BeginDocument(const DeviceContext& dc,
                                                          const std::string& title) {
    earlier_.Drop();
    return CupsDocument::Open(dc, title);
}

void UseCupsPrinting() {
    SetPrintBackendMaker([] { return std::make_unique<CupsBackend>(); });
}
