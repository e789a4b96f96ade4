#pragma once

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

// The printers that DNS-SD announces and the service has no queue for, once the browse
// has heard from every one it found, or after limitMs. libcups's list of the printers
// (cupsGetDests2) browses for a quarter of a second only: on a busy machine it misses
// printers that lpstat -e lists.
std::vector<std::string> AnnouncedPrinters(int limitMs);

// What is said of a queue whose printer described itself in no way that can be used.
std::string NoUsableDescription(const std::string& queue);

} // namespace cups_info
