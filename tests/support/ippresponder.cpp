/*
 * Answers HTTP requests carrying IPP on a Unix socket from a thread of its own, one client at a
 * time. The constructor binds the socket and starts serve(), which hands each connection to
 * answer(); that reads a request, notes its operation and sends back what describe_ filled in.
 * Operations() may be called meanwhile, as lock_ guards the list. When listening fails, no thread
 * starts and Failure() says so.
 */
#include "ippresponder.h"

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int idleMs = 200; // a client silent this long has sent what it will

// A request body and the position of its next unread byte, as readFrom hands it to libcups piece
// by piece.
struct Buffer {
    QByteArray bytes;
    qsizetype at = 0;
};

ssize_t readFrom(void* context, ipp_uchar_t* data, size_t wanted) {
    auto& buffer = *static_cast<Buffer*>(context);
    // Never more than is left: with 8 bytes remaining and 10 wanted it gives 8, and after that 0.
    const qsizetype count = std::min<qsizetype>(qsizetype(wanted), buffer.bytes.size() - buffer.at);
    std::memcpy(data, buffer.bytes.constData() + buffer.at, size_t(count));
    buffer.at += count;
    return count;
}

ssize_t writeTo(void* context, ipp_uchar_t* data, size_t count) {
    static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(data),
                                              qsizetype(count));
    return ssize_t(count);
}

bool readMore(int client, QByteArray& into) {
    pollfd waiting{client, POLLIN, 0};
    // Waits up to 200 * 10 = 2000 ms; a timeout, an error or the client's closing all end the
    // reading with false.
    if (poll(&waiting, 1, idleMs * 10) <= 0)
        return false;
    char chunk[8192];
    const ssize_t count = read(client, chunk, sizeof chunk);
    if (count <= 0)
        return false;
    into.append(chunk, qsizetype(count));
    return true;
}

void send(int client, const QByteArray& bytes) {
    // One write may take only part of the bytes, so the rest is sent from where it stopped; an
    // error drops the remainder.
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t count = write(client, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (count <= 0)
            return;
        sent += count;
    }
}

qsizetype contentLength(const QByteArray& header) {
    for (const QByteArray& line : header.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            return line.mid(15).trimmed().toLongLong();
    return 0;
}

} // namespace

IppResponder::IppResponder(Describe describe) : describe_(std::move(describe)) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(Socket());
    // The address starts zeroed and its last byte is not copied to, so the path stays terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0)
        failure_ = "cannot listen on " + Socket();
    else
        thread_ = std::thread([this] { serve(); });
}

IppResponder::~IppResponder() {
    // The flag is set before joining, as both loops test it; the listener is closed only after the
    // join, so the thread never polls a descriptor that is already closed.
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    close(listener_);
}

std::vector<ipp_op_t> IppResponder::Operations() const {
    std::lock_guard<std::mutex> lock(lock_);
    return operations_;
}

void IppResponder::AddIdlePrinter(ipp_t* printer, const char* name, bool resolution) {
    const QByteArray uri = QByteArray("ipp://localhost/printers/") + name;
    ippAddString(printer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, name);
    ippAddString(printer, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr,
                 uri.constData());
    ippAddInteger(printer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    ippAddBoolean(printer, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(printer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
    ippAddString(printer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr,
                 "iso_a4_210x297mm");
    ippAddString(printer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", nullptr,
                 "iso_a4_210x297mm");
    if (!resolution)
        return;
    constexpr int dpi = 300;
    ippAddResolution(printer, IPP_TAG_PRINTER, "printer-resolution-default", IPP_RES_PER_INCH, dpi,
                     dpi);
}

void IppResponder::serve() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The short wait lets the loop see stop_ within about 100 ms when no client comes.
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            close(client);
        }
    }
}

// Requests one after another on a kept-alive connection, until the client closes it.
void IppResponder::answer(int client) {
    // Outlives each request, because one read may bring the start of the next along with the
    // current one.
    QByteArray received;
    while (!stop_) {
        qsizetype end = received.indexOf("\r\n\r\n");
        while (end < 0 && readMore(client, received))
            end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray header = received.left(end);
        const qsizetype length = contentLength(header);
        // Such a client holds its body back until it gets this interim answer, so it must go out
        // before the body is awaited.
        if (header.toLower().contains("expect: 100-continue"))
            send(client, "HTTP/1.1 100 Continue\r\n\r\n");
        while (received.size() < end + 4 + length && readMore(client, received))
            ;
        // With the blank line found at 120 and a length of 50, the body starts at 124 and the
        // whole request, 174 bytes, is then removed.
        Buffer body{received.mid(end + 4, length)};
        received.remove(0, end + 4 + length);
        if (header.startsWith("GET ")) {
            // The zero length tells the client that no body follows, so the connection can serve
            // its next request.
            send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            continue;
        }
        ipp_t* request = ippNew();
        if (ippReadIO(&body, readFrom, 1, nullptr, request) != IPP_STATE_DATA) {
            ippDelete(request);
            return;
        }
        {
            // Held only for the push, so describe_ may itself call Operations(); describe_ runs on
            // this thread, not the test's.
            std::lock_guard<std::mutex> lock(lock_);
            operations_.push_back(ippGetOperation(request));
        }
        // Made from the request because a response repeats its request id, which the client
        // checks.
        ipp_t* response = ippNewResponse(request);
        describe_(response);
        QByteArray bytes;
        ippWriteIO(&bytes, writeTo, 1, nullptr, response);
        ippDelete(response);
        ippDelete(request);
        send(client, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                         QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
    }
}
