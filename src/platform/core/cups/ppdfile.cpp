#include "platform/core/cups/ppdfile.h"

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/ppdtext.h"
#include "platform/core/errors.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include <cups/cups.h>
// libcups marks its PPD interface deprecated without a replacement for the reads of a
// driver queue's resolution and imageable area.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace cups_info {

PpdDownload::~PpdDownload() {
    close(fd);
}

PpdFile::~PpdFile() {
    if (ppd)
        ppdClose(ppd);
    if (fd >= 0 && !borrowed)
        close(fd);
}

namespace {

// The scheduler serves a local queue's PPD at /printers/QUEUE.ppd: one GET, where
// cupsGetPPD3 first asks for the printer's attributes to learn which server holds it.
// A queue without a PPD answers 404; any other failure leaves it to cupsGetPPD3, which
// also follows a queue to the server that shares it.
// The download's file never has a name (O_TMPFILE in libcups's temporary folder), so a
// program killed at any moment of it leaves nothing behind; where the folder's file
// system has no such files, the name goes as soon as the file is open.
int openNamelessFile() {
    const char* folder = getenv("TMPDIR");
    const int fd = open(folder && *folder ? folder : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    char path[1024] = "";
    const int named = cupsTempFd(path, sizeof path);
    if (named >= 0)
        unlink(path);
    return named;
}

// A queue's PPD is the server's to write: the largest that Debian's drivers ship is
// under 1 MiB; past 16 MiB, or past the read limit for the whole download however
// steadily it trickles in, the download ends.
constexpr long long maxPpdBytes = 16LL << 20;

[[noreturn]] void refusedPpd(const std::string& queue, const std::string& why) {
    throw EPrinter("The print service's description of printer " + queue + " " + why);
}

// GET resource into fd, bounded in size and time. The connection is made afresh when a
// download is broken off, so that what the server still sends reaches no later request.
http_status_t download(http_t* http, const std::string& resource, int fd, const std::string& queue,
                       int limitSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    httpClearFields(http);
    if (httpGet(http, resource.c_str()) != 0 &&
        (httpReconnect2(http, limitSeconds * 1000, nullptr) != 0 ||
         httpGet(http, resource.c_str()) != 0))
        return HTTP_STATUS_ERROR;
    http_status_t status = HTTP_STATUS_CONTINUE;
    while (status == HTTP_STATUS_CONTINUE)
        status = httpUpdate(http);
    if (status != HTTP_STATUS_OK) {
        httpFlush(http);
        return status;
    }
    char buffer[32768];
    long long total = 0;
    for (ssize_t n; (n = httpRead2(http, buffer, sizeof buffer)) > 0;) {
        total += n;
        const bool tooLarge = total > maxPpdBytes;
        if (tooLarge || std::chrono::steady_clock::now() > deadline) {
            httpShutdown(http);
            httpReconnect2(http, limitSeconds * 1000, nullptr);
            refusedPpd(queue, tooLarge ? "is larger than 16 MiB"
                                       : "did not arrive within " + std::to_string(limitSeconds) +
                                             " seconds");
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = write(fd, buffer + done, std::size_t(n - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return HTTP_STATUS_ERROR;
            done += written;
        }
    }
    return HTTP_STATUS_OK;
}

http_status_t fetchPpd(const std::string& queue, PpdFile& file, int limitSeconds) {
    file.fd = openNamelessFile();
    if (file.fd < 0)
        return HTTP_STATUS_ERROR;
    // The name as it is: libcups escapes a resource on the way out, so one escaped here
    // would reach the service escaped twice.
    return download(CupsConnection::Current(), "/printers/" + queue + ".ppd", file.fd, queue,
                    limitSeconds);
}

// The PPD that cupsGetPPD3 leaves in a file of its own (or a link to the queue's),
// opened and its name removed.
bool fetchPpdElsewhere(const std::string& queue, PpdFile& file) {
    char path[1024] = "";
    time_t modified = 0;
    if (cupsGetPPD3(CupsConnection::Current(), queue.c_str(), &modified, path, sizeof path) !=
        HTTP_STATUS_OK)
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    unlink(path);
    if (fd < 0)
        return false;
    if (file.fd >= 0)
        close(file.fd);
    file.fd = fd;
    return true;
}

// libcups's parse takes time that grows as the square of the sizes, the options and the
// entries (100,000 sizes take two minutes, 80,000 options one, 200,000 entries seconds);
// a printer has a few hundred sizes, Gutenprint's largest descriptions 123 options and
// 5,000 entries. Past these bounds a description is refused before the parse.
void refuseCostlyPpd(const std::string& queue, int fd) {
    constexpr long maxPageSizes = 4096;
    constexpr long maxOptions = 4096;
    constexpr long maxEntries = 65536;
    const std::optional<ppd_text::Shape> shape = ppd_text::Measure(fd);
    if (!shape)
        return;
    const auto refuse = [&queue](long count, long bound, const char* what) {
        if (count > bound)
            refusedPpd(queue, "lists " + std::to_string(count) + " " + what + ", more than " +
                                  std::to_string(bound));
    };
    refuse(shape->pageSizes, maxPageSizes, "paper sizes");
    refuse(shape->options, maxOptions, "options");
    refuse(shape->entries, maxEntries, "entries");
}

} // namespace

bool OpenPpd(const std::string& queue, PpdFile& file, int limitSeconds, const PpdDownload* kept) {
    if (kept && kept->queue == queue) {
        file.fd = kept->fd;
        file.borrowed = true;
    } else {
        const http_status_t status = fetchPpd(queue, file, limitSeconds);
        if (status == HTTP_STATUS_NOT_FOUND ||
            (status != HTTP_STATUS_OK && !fetchPpdElsewhere(queue, file)))
            return false;
    }
    refuseCostlyPpd(queue, file.fd);
    // libcups closes the descriptor that it parses from.
    if (lseek(file.fd, 0, SEEK_SET) != 0)
        return false;
    file.ppd = ppdOpenFd(dup(file.fd));
    return file.ppd != nullptr;
}

} // namespace cups_info

#pragma GCC diagnostic pop
