#pragma once

#include "platform/core/cups/leftjobs.h"
#include "platform/core/cups/passwordprompt.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cups/ipp.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class CupsConnection;

// What one document for a CUPS queue needs to reach the service.
struct HandOverOrder {
    std::string queue;
    std::string title;
    std::vector<std::pair<std::string, std::string>> options;
    QByteArray pdf;
    // The queue's printer is reached over the network, where it may refuse the job or hold
    // it for a password once the scheduler reaches it: the job is followed there.
    bool atNetworkPrinter = false;
};

// The hand-over of one document, on a thread of its own with connections of its own,
// while the calling thread goes on handling its messages through keepGoing.
//
// The job is created held and released once the service has said it has the whole
// document, so that a page whose answer was lost cannot print unannounced. A released
// page is reported as printed; only a job known to be incomplete, or one the job gives
// up, is cancelled. Where an answer is lost, the job's state is asked on a fresh
// connection once the service answers again, before anything is decided.
class CupsHandOver {
public:
    explicit CupsHandOver(HandOverOrder order);
    // Returns once the service holds the page. Throws EPrinter when it does not, when
    // the service stays silent for the time limit, or when keepGoing answers false or
    // SIGTERM, SIGINT, SIGHUP or SIGQUIT arrives ("Printing aborted"). Returns the job's id.
    int Run(const std::function<bool()>& keepGoing);
    // Empty once Run has returned, unless the service can no longer tell whether the page
    // printed (it restarted and forgot the job after the whole document had been sent):
    // then what to tell the user.
    const std::string& Unsettled() const { return unsettled_; }

    // The steps of a hand-over, for tests that make the service fail at one of them.
    // The hook runs on the hand-over's thread.
    enum class Step { JobCreated, DocumentStarted, DataSent };
    static void SetStepHook(std::function<void(Step)> hook);

private:
    // Released: the service prints it; Complete: it holds the whole document for us.
    // Forgotten: not known to the service although it had been sent the whole document.
    enum class JobState { Released, Complete, Incomplete, Gone, Forgotten, NoAnswer };
    // The job's state, and in the service's words why it will not print where it won't.
    struct JobStatus {
        JobState state;
        std::string why;
    };
    // What became of the document on its way.
    struct Delivery {
        bool whole = false;    // every byte of it was sent
        bool accepted = false; // the service answered it with success
        std::string trouble;   // the first failure's words, read before any clean-up
    };

    void work();
    int create(CupsConnection& connection);
    void cancelLeftJobs(CupsConnection& connection);
    void cancelUnanswered();
    Delivery send(CupsConnection& connection, int job);
    bool writePdf(http_t* http, Delivery& sent);
    JobStatus settle(int job, CupsConnection& connection, const Delivery& sent);
    void conclude(int job, const JobStatus& status, const Delivery& sent);
    JobStatus stateOnceAnswered(int job, bool sentWhole);
    static JobStatus stateIn(ipp_t* response);
    bool release(int job, CupsConnection* connection, std::string& why);
    bool stillOurs(http_t* http, int job);
    void cancel(int job);
    // Has libcups ask this hand-over for the service's password where the program asks
    // for it (SetPasswordPrompt); libcups asks on the terminal otherwise.
    void askForPasswordsHere();
    void throwIfNoPassword();
    bool askUser(const std::string& prompt, std::string& user);
    bool askPrinterPassword(const std::string& prompt, std::string& user, Secret& password);
    void abort();
    void answerQuestion();
    static const char* onPassword(const char* prompt, http_t* http, const char* method,
                                  const char* resource, void* self);

    HandOverOrder order_;
    std::atomic<bool> aborted_{false};
    std::mutex activeLock_;
    CupsConnection* active_ = nullptr;
    int job_ = 0;
    std::string uuid_;              // the job's identity at the service
    std::vector<ActiveJob> others_; // the user's other held jobs on the queue
    std::string mark_;              // HandOverMark's value on this hand-over's job
    ino_t socket_ = 0;              // the connection's socket that the service last answered on
    std::string unsettled_;

    // A password question from the hand-over's thread, answered on the calling thread.
    struct Question {
        bool asked = false;
        bool declined = false;
        std::string prompt, user;
        Secret password;
    };
    std::mutex questionLock_;
    std::condition_variable questionChanged_;
    // While the hand-over runs and until it is gone, its password wiped with it.
    std::optional<Undumpable> undumpable_;
    Question question_;
    friend class ActiveConnection;
};

// How long the hand-over of a document may wait without a byte from the service: 60
// seconds, or what LANTERNFOLD_HANDOVER_LIMIT_SECONDS says where it is set.
int HandOverLimitSeconds();
