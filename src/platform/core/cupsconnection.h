#pragma once

#include <cups/cups.h>
#include <functional>
#include <string>

// How long a read of the printers or of a printer's metrics may wait for an answer;
// the window handles no messages meanwhile.
constexpr int readLimitSeconds = 10;

// A connection of our own to the print service for one operation (a metrics read, a
// hand-over), with a time limit: a request left unanswered that long fails instead of
// waiting for as long as the service is stuck. While it waits, whileWaiting runs every
// 20 ms (the window's messages); false from it gives up at once. The libcups calls
// of the operation reach the service through Current().
class CupsConnection {
public:
    CupsConnection(int limitSeconds, std::function<bool()> whileWaiting = {});
    ~CupsConnection();
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // Throws EOSError when the service cannot be reached at all.
    http_t* Http();
    bool TimedOut() const { return timedOut_; }
    // Throws the time limit's failure when the last request ran into it.
    void ThrowIfTimedOut() const;

    // The connection of the operation under way; the service's default connection
    // outside any.
    static http_t* Current();

private:
    static int onSilence(http_t* http, void* self);
    int checkMs() const;

    int limitSeconds_;
    std::function<bool()> whileWaiting_;
    http_t* http_ = nullptr;
    int silentMs_ = 0;
    bool timedOut_ = false;
    CupsConnection* outer_;
};

// Why the print service cannot be reached, where it was looked for; empty when it can.
std::string UnreachableReason();

// Throws EOSError with the service's words, or why it cannot be reached, when the last
// request failed for another reason than that what it asked for does not exist.
void ThrowIfRequestFailed();
