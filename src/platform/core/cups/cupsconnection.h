#pragma once

#include <cups/cups.h>
#include <mutex>
#include <string>

// How long a read of the printers or of a printer's metrics may wait without a byte
// from the service. 10 seconds, or what
// LANTERNFOLD_READ_LIMIT_SECONDS says where it is set (the test suite waits out
// shorter limits through the same code).
int ReadLimitSeconds();

// A limit in whole seconds from the environment variable `name`, where it holds one from
// 1 to 3600; `standard` otherwise.
int LimitFromEnvironment(const char* name, int standard);

// A connection of our own to the print service for one operation (a metrics read, a
// hand-over), on the thread that makes it. Each wait for the service has the time
// limit of its own: a request fails once the service has sent nothing for that long,
// however long the operation has taken so far. The libcups calls of the operation reach
// the service through Current().
class CupsConnection {
public:
    explicit CupsConnection(int limitSeconds);
    ~CupsConnection();
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // Throws EOSError when the service cannot be reached at all.
    http_t* Http();
    bool TimedOut() const { return timedOut_; }
    // Throws the time limit's failure when the last request ran into it.
    void ThrowIfTimedOut() const;
    int LimitSeconds() const { return limitSeconds_; }

    // Ends the request under way and every later one at once; callable from any thread.
    void Interrupt();
    bool Interrupted() const;

    // The connection of the operation under way on this thread; the service's default
    // connection outside any.
    static http_t* Current();

private:
    static int onSilence(http_t* http, void* self);

    int limitSeconds_;
    http_t* http_ = nullptr;
    bool timedOut_ = false;
    mutable std::mutex interruptLock_;
    int interrupted_ = 0; // libcups's cancel flag for the connect
    CupsConnection* outer_;
};

// The settings of libcups that each thread keeps for itself: taken from the thread
// that makes the object, given to another one by Apply.
struct CupsThreadSettings {
    std::string server = cupsServer();
    int port = ippPort();
    http_encryption_t encryption = cupsEncryption();
    std::string user = cupsUser();

    void Apply() const;
};

// work, to run on another thread (beside this one, say) with this thread's settings of
// libcups: the server, its port, the encryption and the user.
template <class Work> auto WithCupsSettings(Work work) {
    return [settings = CupsThreadSettings(), work = std::move(work)]() mutable {
        settings.Apply();
        return work();
    };
}

// Why the print service cannot be reached, where it was looked for; empty when it can.
std::string UnreachableReason();

// What is said where a request had no answer that could be read.
std::string NoAnswerText();

// The words of libcups's last status. Where libcups took them from a system call that
// had not failed ("Success") or from a status of success although the request failed
// ("successful-ok"), the connection ended without an answer, and that is said instead.
// With the request's connection, a failure of libcups's own (no answer read) is told by
// that connection's system error, never by whatever errno or status was left before.
std::string LastErrorText(http_t* http = nullptr);

// Throws EOSError with the service's words, or why it cannot be reached, when the last
// request failed for another reason than that what it asked for does not exist.
void ThrowIfRequestFailed();
