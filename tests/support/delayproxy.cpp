#include "delayproxy.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <list>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", bytes.constData());
    return address;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// The IPP operation of a request whose body begins in bytes, or 0. The body opens with
// the version (2 bytes), the operation (2), the request id (4) and the operation group,
// whose first attribute is always attributes-charset.
int operationIn(const std::string& bytes) {
    static const std::string charset("\x47\x00\x12"
                                     "attributes-charset",
                                     21);
    const std::size_t at = bytes.find(charset);
    constexpr std::size_t operationBefore = 7; // operation, request id, group tag
    if (at == std::string::npos || at < operationBefore + 2)
        return 0;
    return (int(static_cast<unsigned char>(bytes[at - operationBefore])) << 8) |
           int(static_cast<unsigned char>(bytes[at - operationBefore + 1]));
}

// One client and its connection to the service. A request starts with the first bytes
// the client sends after the service has said something (or at the start); what the
// client sends until the service speaks again belongs to it.
struct Link {
    int client = -1;
    int service = -1;
    struct Held {
        Clock::time_point due;
        std::string bytes;
    };
    std::deque<Held> held;
    bool serviceSpoke = true;
    std::string request;      // the start of the request the client is sending
    bool withholding = false; // a withheld request began: nothing more passes
    bool swallowing = false;  // a request whose answer is swallowed began
    int feeding = 0;          // a PPD that the proxy answers itself (DelayProxy::Ppd)
    Clock::time_point nextFeed;

    // Notes what the client sent; true when it belongs to a request that is withheld.
    // The service's side then closes: a scheduler that has a request's headers and waits
    // for its body answers "400 Bad Request" after a second, where the client must meet
    // silence.
    bool withholds(const char* bytes, std::size_t size, int operation) {
        if (withholding)
            return true;
        if (serviceSpoke)
            request.clear();
        constexpr std::size_t headerBytes = 8192; // the HTTP and IPP headers
        request.append(bytes, std::min(size, headerBytes - std::min(headerBytes, request.size())));
        withholding = operation != 0 && operationIn(request) == operation;
        if (withholding) {
            held.clear();
            close(service);
            service = -1; // poll passes over it
        }
        return withholding;
    }

    // Notes what the client sent; true when it asks for a PPD that the proxy answers
    // itself, which then begins.
    bool feeds(const char* bytes, std::size_t size, int answer) {
        if (feeding != 0)
            return true;
        if (answer == 0 || !serviceSpoke || size < 4 || std::string(bytes, 4) != "GET ")
            return false;
        const std::string line(bytes, std::find(bytes, bytes + size, '\r'));
        if (line.find(".ppd ") == std::string::npos)
            return false;
        feeding = answer;
        nextFeed = Clock::now();
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" +
                                 std::string(answer == trickling ? "Content-Length: 1000000\r\n"
                                                                 : "Connection: close\r\n") +
                                 "\r\n";
        return feed(head);
    }

    // The next part of a PPD that the proxy answers itself; false once the client is gone.
    bool feedMore() {
        static const std::string lines = [] {
            std::string text;
            while (text.size() < 65536)
                text += "*% a description that goes on and on\n";
            return text;
        }();
        nextFeed = Clock::now() + std::chrono::milliseconds(feeding == trickling ? 100 : 0);
        return feed(feeding == trickling ? lines.substr(0, 8) : lines);
    }

    bool feed(const std::string& bytes) const {
        return send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    static constexpr int trickling = int(DelayProxy::Ppd::Trickling);

    ~Link() {
        close(client);
        if (service >= 0)
            close(service);
    }
};

} // namespace

DelayProxy::DelayProxy(const QString& target) : target_(target) {
    const sockaddr_un address = addressOf(Socket());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        failure_ = "the proxy cannot listen on " + Socket();
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

DelayProxy::~DelayProxy() {
    if (thread_.joinable()) {
        const char stop = 0;
        writeAll(wake_[1], &stop, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

void DelayProxy::serve() {
    std::list<Link> links;
    const sockaddr_un service = addressOf(target_);
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        int timeoutMs = -1;
        const Clock::time_point now = Clock::now();
        for (const Link& link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.service, POLLIN, 0});
            if (!link.held.empty() || link.feeding != 0) {
                const Clock::time_point due =
                    link.feeding != 0 ? link.nextFeed : link.held.front().due;
                const auto wait =
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
                const int ms = int(std::max<long long>(0, wait));
                timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
            }
        }
        if (poll(fds.data(), fds.size(), timeoutMs) < 0)
            continue;
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            Link& link = links.emplace_back();
            link.client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            link.service = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (link.client < 0 ||
                connect(link.service, reinterpret_cast<const sockaddr*>(&service),
                        sizeof service) != 0)
                links.pop_back();
            continue; // the list changed: the poll entries no longer match
        }
        std::size_t i = 2;
        for (auto it = links.begin(); it != links.end(); i += 2) {
            Link& link = *it;
            bool open = true;
            char buffer[65536];
            if (fds[i].revents) {
                const ssize_t n = read(link.client, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false; // what it still held never reaches the service
                } else if (link.feeds(buffer, std::size_t(n), ppd_)) {
                    open = link.feeding != 0;
                } else if (link.withholds(buffer, std::size_t(n), withheld_)) {
                    link.serviceSpoke = false;
                } else if (link.serviceSpoke || link.held.empty()) {
                    const Clock::time_point due =
                        link.serviceSpoke ? Clock::now() + std::chrono::milliseconds(delayMs_)
                                          : Clock::now();
                    link.held.push_back({due, std::string(buffer, std::size_t(n))});
                    link.serviceSpoke = false;
                } else {
                    link.held.back().bytes.append(buffer, std::size_t(n));
                }
                link.swallowing =
                    link.swallowing || (swallowed_ != 0 && operationIn(link.request) == swallowed_);
            }
            if (open && link.service >= 0 && fds[i + 1].revents) {
                const ssize_t n = read(link.service, buffer, sizeof buffer);
                open = n > 0 && (link.swallowing || writeAll(link.client, buffer, std::size_t(n)));
                link.serviceSpoke = true;
            }
            if (open && link.feeding != 0 && link.nextFeed <= Clock::now())
                open = link.feedMore();
            while (open && !link.held.empty() && link.held.front().due <= Clock::now()) {
                open = writeAll(link.service, link.held.front().bytes.data(),
                                link.held.front().bytes.size());
                link.held.pop_front();
            }
            it = open ? std::next(it) : links.erase(it);
        }
    }
}
