#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cups_info {

// A printer that DNS-SD finds on the network and that the service has no queue for (an
// IPP Everywhere or AirPrint printer, another server's shared queue) gets a queue of
// its name for a while, as lp gets one: the scheduler makes it from the printer's own
// attributes. False when no such printer is announced within limitSeconds. Throws
// EPrinter when one is, but no usable queue comes of it within limitSeconds from the
// request: a printer that answers slowly, endlessly or not at all, or with a description
// the scheduler cannot use.
bool MakeTemporaryQueue(const std::string& queue, int limitSeconds);

// A browse for the printers that DNS-SD announces, on a thread of its own from the moment
// it is made, beside the request for the service's own queues: the list has every printer
// that lpstat -e lists, whose browse a busy machine does not cut short.
class AnnouncedPrinters {
public:
    // Ends once every printer it found has answered, or after browseMs.
    explicit AnnouncedPrinters(int browseMs);
    // The names found, once the browse has ended or waitSeconds more have passed: what it
    // finds after that is let go.
    std::vector<std::string> Names(int waitSeconds);

private:
    struct Browse;
    std::shared_ptr<Browse> browse_;
    int browseMs_;
};

// What is said of a queue whose printer described itself in no way that can be used.
std::string NoUsableDescription(const std::string& queue);

} // namespace cups_info
