#include "platform/core/cups/temporaryqueue.h"

#include <cups/cups.h>

namespace cups_info {
namespace {

constexpr int millisecondsPerSecond = 1000;

struct Search {
    const std::string& name;
    cups_dest_t* found = nullptr;
    ~Search() { cupsFreeDests(found ? 1 : 0, found); }
};

// Stops the search at the first entry of the name that has no queue yet.
int take(void* data, unsigned flags, cups_dest_t* dest) {
    Search& search = *static_cast<Search*>(data);
    if ((flags & CUPS_DEST_FLAGS_REMOVED) != 0 || dest->instance || search.name != dest->name)
        return 1;
    cupsCopyDest(dest, 0, &search.found);
    return 0;
}

} // namespace

bool MakeTemporaryQueue(const std::string& queue, int limitSeconds) {
    const int limitMs = limitSeconds * millisecondsPerSecond;
    int cancel = 0;
    Search search{queue};
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, limitMs, &cancel, 0, 0, take, &search);
    if (!search.found)
        return false;
    // Connecting to a found printer's entry as to a queue of the scheduler's makes the
    // queue (CUPS-Create-Local-Printer) and waits until the scheduler has its description.
    char resource[1024];
    http_t* http = cupsConnectDest(search.found, CUPS_DEST_FLAGS_NONE, limitMs, &cancel, resource,
                                   sizeof resource, nullptr, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

} // namespace cups_info
