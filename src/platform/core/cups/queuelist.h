#pragma once

#include <string>
#include <vector>

class CupsConnection;

namespace cups_info {

// The service's queues and the user's instances of them ("Office", "Office/duplex"), in
// the service's order (by name, letter case aside), each queue before its instances. The
// service is asked for its queues' names alone, on the operation's connection: the list
// of a server with hundreds of queues costs what their names do. The instances are those
// that the system's lpoptions and then the user's name for queues the service has, as
// libcups reads them. Throws where the request fails, the time limit's failure first.
std::vector<std::string> QueueNames(const CupsConnection& connection);

} // namespace cups_info
