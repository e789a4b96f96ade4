/*
 * Opens, limits and interrupts connections to the print service, and puts its failures into words.
 * Http() connects on first use and then hands out the same connection, while Current() lets code
 * deeper in the call chain find the innermost connection of its thread. Interrupt() may come from
 * another thread, so the flag and the pointer it reads are shared under a lock. The error
 * functions read libcups's last status, so they must run before another request replaces it.
 */
#include "platform/core/cups/cupsconnection.h"

#include "platform/core/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int connectTimeoutMs = 5000;
constexpr double giveUpSeconds = 0.001;

// Returned by reference because the constructor and destructor replace the pointer; one per
// thread, so operations on two threads never see each other's connection.
CupsConnection*& innermost() {
    thread_local CupsConnection* connection = nullptr;
    return connection;
}

// The system's reason why address takes no connection; 0 when it takes one.
int refusal(const http_addr_t& address) {
    const int sock = socket(address.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return errno;
    int reason = 0;
    if (connect(sock, &address.addr, socklen_t(httpAddrLength(&address))) != 0) {
        // Kept at once, since the later calls, close included, may overwrite errno.
        reason = errno;
        pollfd waiting{sock, POLLOUT, 0};
        if (reason == EINPROGRESS) {
            socklen_t size = sizeof reason;
            // A finished attempt wakes the poll whether it worked or failed, and SO_ERROR tells
            // which: a closed port gives ECONNREFUSED, a silent host ETIMEDOUT after 5 seconds.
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
    for (http_addrlist_t* a = addresses; a; a = a->next)
        if ((reason = refusal(a->addr)) == 0)
            break;
    httpAddrFreeList(addresses);
    if (reason == 0)
        return {};
    // A server that starts with a slash is a local socket's path, which has no port.
    const std::string where = server[0] == '/' ? server : server + ":" + port;
    return "The print service at " + where + " cannot be reached: " + std::strerror(reason);
}

std::string NoAnswerText() {
    return "the print service ended the connection without an answer";
}

std::string LastErrorText(http_t* http) {
    const ipp_status_t status = cupsLastError();
    if (http && (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_INTERNAL)) {
        const int error = httpError(http);
        return error != 0 ? std::strerror(error) : NoAnswerText();
    }
    const char* text = cupsLastErrorString();
    std::string words = text && *text ? text : ippErrorString(status);
    if (words == std::strerror(0) || words == ippErrorString(IPP_STATUS_OK))
        return NoAnswerText();
    return words;
}

void ThrowIfRequestFailed() {
    const ipp_status_t status = cupsLastError();
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND)
        return;
    std::string description = LastErrorText();
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
        // Empty when the service takes connections again by now; libcups's own words then stand.
        const std::string reason = UnreachableReason();
        if (!reason.empty())
            description = reason;
    }
    throw EOSError(int(status), description);
}

CupsConnection::CupsConnection(int limitSeconds)
    : limitSeconds_(limitSeconds), outer_(innermost()) {
    // Connections nest: a clean-up made while another is alive takes over Current() until it is
    // destroyed. They must therefore end in reverse order, on the thread that made them.
    innermost() = this;
}

CupsConnection::~CupsConnection() {
    innermost() = outer_;
    std::lock_guard<std::mutex> lock(interruptLock_);
    if (http_)
        httpClose(http_);
}

http_t* CupsConnection::Http() {
    if (http_)
        return http_;
    if (Interrupted())
        throw EPrinter("Printing aborted");
    // Connects without holding the lock, so that Interrupt can set the flag libcups watches
    // meanwhile.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                connectTimeoutMs, &interrupted_);
    if (!http) {
        if (Interrupted())
            throw EPrinter("Printing aborted");
        const std::string reason = UnreachableReason();
        throw EOSError(int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE),
                       reason.empty() ? "The print service did not take the connection" : reason);
    }
    // libcups waits this long in every poll of the socket, and sets the socket's own
    // time-outs to it: one silence that long ends the request, and nothing else does.
    httpSetTimeout(http, limitSeconds_, onSilence, this);
    std::lock_guard<std::mutex> lock(interruptLock_);
    http_ = http;
    // An Interrupt during the connect found http_ still null and had no socket to shut down, so
    // that is made up for here.
    if (interrupted_)
        shutdown(httpGetFd(http_), SHUT_RDWR);
    return http_;
}

int CupsConnection::onSilence(http_t* http, void* self) {
    auto& connection = *static_cast<CupsConnection*>(self);
    // A silence after an interruption counts as the abort, not as a time-out.
    connection.timedOut_ = !connection.Interrupted();
    // What libcups still asks on this connection after the limit fails at once too.
    httpSetTimeout(http, giveUpSeconds, onSilence, self);
    // Zero tells libcups to give up instead of waiting another round.
    return 0;
}

void CupsConnection::Interrupt() {
    std::lock_guard<std::mutex> lock(interruptLock_);
    interrupted_ = 1;
    // A poll on the socket in the connection's own thread wakes at once.
    if (http_)
        shutdown(httpGetFd(http_), SHUT_RDWR);
}

bool CupsConnection::Interrupted() const {
    std::lock_guard<std::mutex> lock(interruptLock_);
    return interrupted_ != 0;
}

void CupsConnection::ThrowIfTimedOut() const {
    if (timedOut_)
        throw EPrinter("The print service did not answer within " + std::to_string(limitSeconds_) +
                       " seconds.");
}

http_t* CupsConnection::Current() {
    // May connect, and so throw, on the first call of an operation.
    return innermost() ? innermost()->Http() : CUPS_HTTP_DEFAULT;
}

int LimitFromEnvironment(const char* name, int standard) {
    const char* text = std::getenv(name);
    if (!text)
        return standard;
    constexpr int longestSeconds = 3600;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    // The whole text must be a number in range: "15" gives 15, while "15s", "0", "3601" and an
    // empty text give standard.
    return end != text && *end == '\0' && seconds >= 1 && seconds <= longestSeconds ? int(seconds)
                                                                                    : standard;
}

int ReadLimitSeconds() {
    constexpr int standardSeconds = 10;
    return LimitFromEnvironment("LANTERNFOLD_READ_LIMIT_SECONDS", standardSeconds);
}

// Must run on the receiving thread before its first request, as libcups would otherwise use that
// thread's own defaults.
void CupsThreadSettings::Apply() const {
    cupsSetServer(server.c_str());
    ippSetPort(port);
    cupsSetEncryption(encryption);
    cupsSetUser(user.c_str());
}
