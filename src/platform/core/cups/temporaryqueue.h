#pragma once

#include <string>

namespace cups_info {

// A printer that DNS-SD finds on the network and that the service has no queue for (an
// IPP Everywhere or AirPrint printer, another server's shared queue) gets a queue of
// its name for a while, as lp gets one: libcups asks the scheduler to make it from the
// printer's own attributes. False when no such printer answers within limitSeconds or
// the scheduler makes none.
bool MakeTemporaryQueue(const std::string& queue, int limitSeconds);

} // namespace cups_info
