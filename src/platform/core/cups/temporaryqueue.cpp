#include "platform/core/cups/temporaryqueue.h"

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/errors.h"

#include <chrono>
#include <condition_variable>
#include <cups/cups.h>
#include <memory>
#include <mutex>
#include <thread>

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

// One making of a queue, shared by the thread that makes it and the one that waits: the
// waiter may give up first, and the maker then ends on its own.
struct Making {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    bool made = false;
    int cancel = 0; // libcups's cancel flag: read in its waits for DNS-SD
    cups_dest_t* dest = nullptr;
    ~Making() { cupsFreeDests(1, dest); }
};

// Connecting to a found printer's entry as to a queue of the scheduler's resolves its
// DNS-SD name, makes the queue (CUPS-Create-Local-Printer) and waits until the scheduler
// has its description, as lp does. That wait has no limit of its own.
void make(const std::shared_ptr<Making>& making, int limitMs) {
    char resource[1024];
    http_t* http = cupsConnectDest(making->dest, CUPS_DEST_FLAGS_NONE, limitMs, &making->cancel,
                                   resource, sizeof resource, nullptr, nullptr);
    if (http)
        httpClose(http);
    const std::lock_guard<std::mutex> hold(making->lock);
    making->done = true;
    making->made = http != nullptr;
    making->ended.notify_all();
}

int collect(void* data, unsigned flags, cups_dest_t* dest) {
    if ((flags & CUPS_DEST_FLAGS_REMOVED) == 0 && !dest->instance)
        static_cast<std::vector<std::string>*>(data)->emplace_back(dest->name);
    return 1;
}

} // namespace

struct AnnouncedPrinters::Browse {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::vector<std::string> names;
};

AnnouncedPrinters::AnnouncedPrinters(int browseMs)
    : browse_(std::make_shared<Browse>()), browseMs_(browseMs) {
    std::thread(WithCupsSettings([browse = browse_, browseMs] {
        std::vector<std::string> names;
        int cancel = 0;
        cupsEnumDests(CUPS_DEST_FLAGS_NONE, browseMs, &cancel, CUPS_PRINTER_DISCOVERED,
                      CUPS_PRINTER_DISCOVERED, collect, &names);
        const std::lock_guard<std::mutex> hold(browse->lock);
        browse->names = std::move(names);
        browse->done = true;
        browse->ended.notify_all();
    })).detach();
}

std::vector<std::string> AnnouncedPrinters::Names(int waitSeconds) {
    std::unique_lock<std::mutex> hold(browse_->lock);
    browse_->ended.wait_for(
        hold, std::chrono::milliseconds(browseMs_) + std::chrono::seconds(waitSeconds),
        [this] { return browse_->done; });
    return browse_->names;
}

std::string NoUsableDescription(const std::string& queue) {
    return "The printer " + queue + " gave no description that can be used.";
}

bool MakeTemporaryQueue(const std::string& queue, int limitSeconds) {
    const int limitMs = limitSeconds * millisecondsPerSecond;
    int cancel = 0;
    Search search{queue};
    cupsEnumDests(CUPS_DEST_FLAGS_NONE, limitMs, &cancel, 0, 0, take, &search);
    if (!search.found)
        return false;
    auto making = std::make_shared<Making>();
    std::swap(making->dest, search.found);
    // The scheduler reads the printer's attributes on a thread of its own and answers every
    // question about the queue meanwhile, however long the printer takes, so that a limit
    // on silence never ends this wait: the whole of it is bounded here.
    std::thread(WithCupsSettings([making, limitMs] { make(making, limitMs); })).detach();
    std::unique_lock<std::mutex> hold(making->lock);
    if (!making->ended.wait_for(hold, std::chrono::seconds(limitSeconds),
                                [&] { return making->done; })) {
        making->cancel = 1;
        throw EPrinter("The printer " + queue + " did not describe itself within " +
                       std::to_string(limitSeconds) + " seconds.");
    }
    if (!making->made)
        throw EPrinter(NoUsableDescription(queue));
    return true;
}

} // namespace cups_info
