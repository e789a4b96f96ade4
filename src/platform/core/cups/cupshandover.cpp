#include "platform/core/cups/cupshandover.h"

#include "platform/core/beside.h"
#include "platform/core/cups/activeconnection.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/jobrequest.h"
#include "platform/core/cups/jobwatch.h"
#include "platform/core/cups/ownjobs.h"
#include "platform/core/errors.h"
#include "platform/core/jobsignals.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cups/cups.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype chunkBytes = qsizetype(64) * 1024;
constexpr int releaseTries = 2;
// A clean-up is short: a service that does not answer it soon gets it later.
constexpr int cancelLimitSeconds = 3;

std::function<void(CupsHandOver::Step)>& stepHook() {
    static std::function<void(CupsHandOver::Step)> hook;
    return hook;
}

void reached(CupsHandOver::Step step) {
    if (stepHook())
        stepHook()(step);
}

[[noreturn]] void refused(const std::string& why) {
    throw EPrinter("The print service did not take the document: " + why);
}

[[noreturn]] void aborted() {
    throw EPrinter("Printing aborted");
}

// Create-Job answers with the job's number alone: its identity is asked for at once, on
// the same connection, before the service can have restarted, in one list of the user's
// held jobs on the queue, which also holds any that an earlier run left. A service that
// lists no held jobs is asked for the job's identity alone.
struct CreatedJob {
    int id = 0;
    std::string uuid; // empty where the service says none
    std::vector<ActiveJob> others;
};

// Create-Job asked of the scheduler itself, so that a refusal carries its own words;
// id 0 when it made no job.
CreatedJob createJob(const HandOverOrder& order, const std::string& mark) {
    ipp_t* request = JobRequest(IPP_OP_CREATE_JOB, order.queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 order.title.c_str());
    // Held until the service has said it has the whole document: a page whose answer
    // is lost on the way cannot print behind our back.
    ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until", nullptr, "indefinite");
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : order.options)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    count = cupsAddOption(HandOverMark, mark.c_str(), count, &options);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);
    ipp_t* response = cupsDoRequest(CupsConnection::Current(), request, "/");
    int job = 0;
    if (response && RequestSucceeded()) {
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    }
    ippDelete(response);
    CreatedJob created{job, {}, {}};
    if (job == 0)
        return created;
    bool listed = false;
    for (ActiveJob& held : MyHeldJobs(CupsConnection::Current(), order.queue)) {
        if (held.id == job) {
            created.uuid = held.uuid;
            listed = true;
        } else {
            created.others.push_back(std::move(held));
        }
    }
    if (!listed)
        created.uuid = UuidOf(order.queue, job);
    return created;
}

} // namespace

void CupsHandOver::SetStepHook(std::function<void(Step)> hook) {
    stepHook() = std::move(hook);
}

CupsHandOver::CupsHandOver(HandOverOrder order)
    : order_(std::move(order)), mark_(NewHandOverMark()) {}

int CupsHandOver::Run(const std::function<bool()>& keepGoing) {
    // A password may be asked for at any step, by libcups on the terminal too.
    undumpable_.emplace();
    Beside([&] {
        if (!aborted_ && (SignalArrived() || !keepGoing()))
            abort();
        answerQuestion();
    }).InterruptingWith([this] {
          abort();
      }).Run(WithCupsSettings([this] {
        askForPasswordsHere();
        work();
    }));
    return job_;
}

void CupsHandOver::abort() {
    aborted_ = true;
    {
        std::lock_guard<std::mutex> lock(activeLock_);
        if (active_)
            active_->Interrupt();
    }
    std::lock_guard<std::mutex> lock(questionLock_);
    questionChanged_.notify_all();
}

// Create, send, settle: each step learns what the next one needs.
void CupsHandOver::work() {
    CupsConnection connection(HandOverLimitSeconds());
    int job = 0;
    Delivery sent;
    {
        const ActiveConnection active(*this, connection);
        CancelAbandoned(connection);
        job = create(connection);
        sent = send(connection, job);
    }
    if (aborted_ || connection.TimedOut()) {
        cancel(job);
        if (aborted_)
            aborted();
        connection.ThrowIfTimedOut();
    }
    conclude(job, settle(job, connection, sent), sent);
    cancelLeftJobs(connection);
    if (order_.atNetworkPrinter && unsettled_.empty())
        FollowReleasedJob(
            connection.Http(), order_.queue, job, {ReadLimitSeconds(), HandOverLimitSeconds()},
            [this](const std::string& prompt, std::string& user, Secret& password) {
                return askPrinterPassword(prompt, user, password);
            },
            aborted_);
}

// Once the page is on its way: held jobs that a killed run of the program left behind on
// the queue, which no hand-over lasts long enough to be.
void CupsHandOver::cancelLeftJobs(CupsConnection& connection) {
    const std::string kind = order_.title.substr(0, order_.title.find(" ("));
    constexpr int handOversPerLeftJob = 2;
    for (const int left :
         LeftJobs(others_, kind, handOversPerLeftJob * HandOverLimitSeconds(), std::time(nullptr)))
        ippDelete(cupsDoRequest(connection.Http(),
                                JobRequest(IPP_OP_CANCEL_JOB, order_.queue, left), "/jobs/"));
}

// The held job's number; throws when the service makes none.
int CupsHandOver::create(CupsConnection& connection) {
    CreatedJob created = createJob(order_, mark_);
    const int job = created.id;
    uuid_ = std::move(created.uuid);
    others_ = std::move(created.others);
    socket_ = SocketOf(connection.Http());
    if (job != 0) {
        reached(Step::JobCreated);
        return job;
    }
    // libcups overwrites its last error with every request: read it before any clean-up.
    const std::string trouble = LastErrorText(connection.Http());
    if (aborted_ || connection.TimedOut())
        cancelUnanswered();
    connection.ThrowIfTimedOut();
    if (aborted_)
        aborted();
    throwIfNoPassword();
    refused(trouble);
}

// The page prints once the job is released; a release whose answer is lost is settled
// by the job's state.
CupsHandOver::JobStatus CupsHandOver::settle(int job, CupsConnection& connection,
                                             const Delivery& sent) {
    JobStatus status =
        sent.accepted ? JobStatus{JobState::Complete, {}} : stateOnceAnswered(job, sent.whole);
    for (int tries = 0; status.state == JobState::Complete && tries < releaseTries; ++tries) {
        std::string refusal;
        if (release(job, tries == 0 && sent.accepted ? &connection : nullptr, refusal)) {
            status = {JobState::Released, {}};
        } else {
            status = stateOnceAnswered(job, sent.whole);
            if (status.why.empty())
                status.why = refusal;
        }
    }
    return status;
}

// What the job's state means for the user: printed, refused, or nobody can tell.
void CupsHandOver::conclude(int job, const JobStatus& status, const Delivery& sent) {
    switch (status.state) {
    case JobState::Released:
        job_ = job;
        return;
    case JobState::Forgotten:
        // It may have printed before the service forgot it: neither printed nor refused.
        job_ = job;
        unsettled_ = "The print service restarted and no longer knows the job: check the "
                     "printer before printing again";
        return;
    case JobState::Complete:
    case JobState::Incomplete:
    case JobState::Gone:
        // Also a job the service calls gone: one cancelled while its document was still
        // arriving can stay behind held.
        cancel(job);
        refused(sent.trouble.empty() ? status.why : sent.trouble);
    case JobState::NoAnswer:
        if (aborted_) {
            cancel(job);
            aborted();
        }
        Abandon({order_.queue, job, uuid_});
        throw EPrinter("The print service did not answer within " +
                       std::to_string(HandOverLimitSeconds()) + " seconds.");
    }
}

// Lets the held job print, on the hand-over's connection where it still works.
bool CupsHandOver::release(int job, CupsConnection* connection, std::string& why) {
    std::optional<CupsConnection> fresh;
    if (!connection)
        connection = &fresh.emplace(HandOverLimitSeconds());
    try {
        const ActiveConnection active(*this, *connection);
        http_t* http = connection->Http();
        // The service may have restarted meanwhile and given the number to another
        // client's job: only ours is released.
        if (!stillOurs(http, job)) {
            why = "the job is not known";
            return false;
        }
        ipp_t* request = JobRequest(IPP_OP_RELEASE_JOB, order_.queue, job);
        ipp_t* answer = cupsDoRequest(http, request, "/jobs/");
        const bool released = answer && ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE;
        if (!released)
            why = LastErrorText();
        ippDelete(answer);
        return released;
    } catch (const EOSError& unreachable) {
        why = unreachable.Message();
        return false;
    }
}

// On the socket that the job was made on, the service has not restarted since; on another
// one, the job under that number is asked for its identity.
bool CupsHandOver::stillOurs(http_t* http, int job) {
    if (SocketOf(http) == socket_)
        return true;
    if (OwnerOf(http, {order_.queue, job, uuid_}) != Ownership::Ours)
        return false;
    socket_ = SocketOf(http);
    return true;
}

// Sends the document; what became of it, with the first failure's words.
CupsHandOver::Delivery CupsHandOver::send(CupsConnection& connection, int job) {
    Delivery sent;
    http_t* http = connection.Http();
    const char* queue = order_.queue.c_str();
    // The page goes only to our own job, not to one that a restarted service numbered so.
    if (!stillOurs(http, job)) {
        sent.trouble = "the print service no longer knows the job";
        return sent;
    }
    if (cupsStartDocument(http, queue, job, order_.title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        sent.trouble = LastErrorText(http);
        return sent;
    }
    // Made anew on the way: the page is not sent to what the number names there now.
    if (SocketOf(http) != socket_) {
        httpShutdown(http);
        sent.trouble = "the connection to the print service broke";
        return sent;
    }
    reached(Step::DocumentStarted);
    if (!writePdf(http, sent))
        return sent;
    sent.whole = true;
    reached(Step::DataSent);
    // An answer read from the service, not a status libcups kept from an earlier request
    // when the connection broke.
    const std::string resource = "/printers/" + order_.queue;
    ipp_t* answer = cupsGetResponse(http, resource.c_str());
    sent.accepted = answer && ippGetStatusCode(answer) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    if (!sent.accepted)
        sent.trouble = LastErrorText(http);
    ippDelete(answer);
    return sent;
}

// The document's bytes once it is started, in chunks between which an abort stops it;
// false where not all of them went, with the trouble in sent.
bool CupsHandOver::writePdf(http_t* http, Delivery& sent) {
    const QByteArray& pdf = order_.pdf;
    for (qsizetype offset = 0; offset < pdf.size(); offset += chunkBytes) {
        if (aborted_)
            return false;
        const qsizetype n = std::min(chunkBytes, pdf.size() - offset);
        if (cupsWriteRequestData(http, pdf.constData() + offset, size_t(n)) !=
            HTTP_STATUS_CONTINUE) {
            // The service's answer, where it gave one, says why better than the write.
            sent.trouble = LastErrorText(http);
            if (cupsFinishDocument(http, order_.queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE &&
                cupsLastError() < IPP_STATUS_ERROR_INTERNAL)
                sent.trouble = LastErrorText(http);
            return false;
        }
    }
    // libcups buffers what it is given: the document is sent once the buffer is.
    if (httpFlushWrite(http) < 0) {
        sent.trouble = "the connection broke while the document was sent";
        return false;
    }
    return true;
}

// Cancels a job we made that must not print; where the service does not answer soon,
// once it answers again.
// A Create-Job given up before its answer came may still have made the job: it is found
// by the hand-over's mark and cancelled, within the clean-up's limit.
void CupsHandOver::cancelUnanswered() {
    try {
        CupsConnection cleanUp(cancelLimitSeconds);
        for (const ActiveJob& held : MyHeldJobs(cleanUp.Http(), order_.queue))
            if (held.handOver == mark_)
                CancelIfOurs(cleanUp.Http(), {order_.queue, held.id, held.uuid});
    } catch (const EOSError&) {
        // Not running: nothing can be found now.
    }
}

void CupsHandOver::cancel(int job) {
    try {
        CupsConnection cleanUp(cancelLimitSeconds);
        if (CancelIfOurs(cleanUp.Http(), {order_.queue, job, uuid_}))
            return;
    } catch (const EOSError&) {
        // Not running: it is cancelled when the service is back.
    }
    Abandon({order_.queue, job, uuid_});
}

int HandOverLimitSeconds() {
    constexpr int standardSeconds = 60;
    return LimitFromEnvironment("LANTERNFOLD_HANDOVER_LIMIT_SECONDS", standardSeconds);
}
