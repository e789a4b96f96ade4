/*
 * Gives an operation its own time-limited connection to the print service and turns failures into
 * exceptions. Each CupsConnection makes itself the innermost one and puts the outer one back when
 * it ends, so Current() finds it without being handed it. Http() connects on first use. While an
 * answer is outstanding, libcups calls onSilence at every interval, which decides whether to wait
 * on. After a request, ThrowIfTimedOut comes before ThrowIfRequestFailed, so that a timeout is
 * reported as such.
 */
#include "cupsconnection.h"

#include "errors.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 5000;
// How often a wait looks at the clock, and, where the window's messages are handled
// meanwhile, at them: a click then waits no longer than that.
constexpr int silenceCheckMs = 1000;
constexpr int messageCheckMs = 20;

// One pointer for the whole process: connections must end in the reverse order of their making, or
// the wrong one is put back.
CupsConnection*& innermost() {
    static CupsConnection* connection = nullptr;
    return connection;
}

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
            // The socket does not block, so the outcome comes later: once poll finds it writable,
            // SO_ERROR overwrites reason, with 0 for a connection made. No event within 5 seconds
            // counts as ETIMEDOUT.
            reason = poll(&waiting, 1, connectTimeoutMs) == 1 &&
                             getsockopt(sock, SOL_SOCKET, SO_ERROR, &reason, &size) == 0
                         ? reason
                         : ETIMEDOUT;
        }
    }
    close(sock);
    return reason;
}

} // namespace

// libcups describes an unreachable scheduler by whatever call failed last; a connection
// of our own tells where the service was looked for and why it did not answer.
std::string UnreachableReason() {
    const std::string server = cupsServer();
    const std::string port = std::to_string(ippPort());
    http_addrlist_t* addresses = httpAddrGetList(server.c_str(), AF_UNSPEC, port.c_str());
    if (!addresses)
        return "The print service's address " + server + " is not known";
    int reason = 0;
    // One address that accepts is enough; if none does, the reason of the last one tried is told.
    for (http_addrlist_t* a = addresses; a; a = a->next)
        if ((reason = refusal(a->addr)) == 0)
            break;
    httpAddrFreeList(addresses);
    if (reason == 0)
        return {};
    // A server that starts with "/" is a local socket's path, which has no port.
    const std::string where = server[0] == '/' ? server : server + ":" + port;
    return "The print service at " + where + " cannot be reached: " + std::strerror(reason);
}

void ThrowIfRequestFailed() {
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND)
        return;
    const char* text = cupsLastErrorString();
    std::string description = text && *text ? text : ippErrorString(status);
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        // Empty when the service accepts connections by now; libcups's own words then stay.
        const std::string reason = UnreachableReason();
        if (!reason.empty())
            description = reason;
    }
    throw EOSError(int(status), description);
}

CupsConnection::CupsConnection(int limitSeconds, std::function<bool()> whileWaiting)
    : limitSeconds_(limitSeconds), whileWaiting_(std::move(whileWaiting)), outer_(innermost()) {
    innermost() = this;
}

CupsConnection::~CupsConnection() {
    innermost() = outer_;
    if (http_)
        httpClose(http_);
}

http_t* CupsConnection::Http() {
    if (http_)
        return http_;
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         connectTimeoutMs, nullptr);
    if (!http_) {
        const std::string reason = UnreachableReason();
        throw EOSError(int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE),
                       reason.empty() ? "The print service did not take the connection" : reason);
    }
    // The division must be in floating point: 20 ms becomes 0.02 s, where whole numbers would give
    // 0.
    httpSetTimeout(http_, checkMs() / 1000.0, onSilence, this);
    return http_;
}

int CupsConnection::onSilence(http_t*, void* self) {
    auto& connection = *static_cast<CupsConnection*>(self);
    // The silence adds up over the connection's life: with a limit of 10 seconds and steps of 1000
    // ms, the tenth call reaches 10000 and ends the wait.
    connection.silentMs_ += connection.checkMs();
    // Giving up here leaves timedOut_ unset, so ThrowIfTimedOut stays quiet and the caller must
    // tell this case itself.
    if (connection.whileWaiting_ && !connection.whileWaiting_())
        return 0;
    connection.timedOut_ = connection.silentMs_ >= connection.limitSeconds_ * 1000;
    return connection.timedOut_ ? 0 : 1;
}

void CupsConnection::ThrowIfTimedOut() const {
    if (timedOut_)
        throw EPrinter("The print service did not answer within " + std::to_string(limitSeconds_) +
                       " seconds.");
}

int CupsConnection::checkMs() const {
    return whileWaiting_ ? messageCheckMs : silenceCheckMs;
}

http_t* CupsConnection::Current() {
    // May connect on the spot, and so throw EOSError.
    return innermost() ? innermost()->Http() : CUPS_HTTP_DEFAULT;
}
