#include "cupsbackend.h"

#include "cupsdocument.h"
#include "cupsprinterinfo.h"
#include "errors.h"

#include <cerrno>
#include <cstring>
#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 5000;

// libcups describes an unreachable scheduler by whatever call failed last; a connection
// of our own tells where the service was looked for and why it did not answer.
// The system's reason why address takes no connection; 0 when it takes one.
int refusal(const http_addr_t& address) {
    const int sock = socket(address.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return errno;
    int reason = 0;
    if (connect(sock, &address.addr, socklen_t(httpAddrLength(&address))) != 0) {
        reason = errno;
        pollfd waiting{sock, POLLOUT, 0};
        if (reason == EINPROGRESS) {
            socklen_t size = sizeof reason;
            reason = poll(&waiting, 1, connectTimeoutMs) == 1 &&
                             getsockopt(sock, SOL_SOCKET, SO_ERROR, &reason, &size) == 0
                         ? reason
                         : ETIMEDOUT;
        }
    }
    close(sock);
    return reason;
}

std::string unreachableReason() {
    const std::string server = cupsServer();
    const std::string port = std::to_string(ippPort());
    http_addrlist_t* addresses = httpAddrGetList(server.c_str(), AF_UNSPEC, port.c_str());
    if (!addresses)
        return "The print service's address " + server + " is not known";
    int reason = 0;
    for (http_addrlist_t* a = addresses; a; a = a->next)
        if ((reason = refusal(a->addr)) == 0)
            break;
    httpAddrFreeList(addresses);
    if (reason == 0)
        return {};
    const std::string where = server[0] == '/' ? server : server + ":" + port;
    return "The print service at " + where + " cannot be reached: " + std::strerror(reason);
}

} // namespace

PrintBackend::Destinations CupsBackend::Enumerate() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const ipp_status_t status = cupsLastError();
    if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE &&
        status != IPP_STATUS_ERROR_NOT_FOUND) {
        const char* text = cupsLastErrorString();
        std::string description = text && *text ? text : ippErrorString(status);
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
            const std::string reason = unreachableReason();
            if (!reason.empty())
                description = reason;
        }
        throw EOSError(int(status), description);
    }
    Destinations found;
    for (int i = 0; i < count; ++i) {
        std::string name = dests[i].name;
        if (dests[i].instance)
            name += std::string("/") + dests[i].instance;
        if (dests[i].is_default)
            found.defaultName = name;
        found.names.push_back(std::move(name));
    }
    cupsFreeDests(count, dests);
    return found;
}

std::unique_ptr<DeviceContext> CupsBackend::CreateContext(const std::string& printer,
                                                          const PrinterSettings& settings) {
    return cups_info::ReadContext(printer, settings);
}

std::unique_ptr<DeviceContext> CupsBackend::Recheck(std::unique_ptr<DeviceContext> dc) {
    // The scheduler stamps configuration changes to the second only, so the answers
    // themselves are compared: a change that alters none of them needs no new handle.
    std::unique_ptr<DeviceContext> now = cups_info::ReadContext(dc->printer, dc->settings);
    if (now && now->horzResDots == dc->horzResDots && now->vertResDots == dc->vertResDots &&
        now->dpiX == dc->dpiX && now->dpiY == dc->dpiY && now->layout == dc->layout)
        return dc;
    return now;
}

std::unique_ptr<PrintDocument> CupsBackend::BeginDocument(const DeviceContext& dc,
                                                          const std::string& title) {
    return CupsDocument::Open(dc, title);
}
