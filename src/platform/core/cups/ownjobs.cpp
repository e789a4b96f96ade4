/*
 * Asks the print service about a job by its number and sends a cancel only where the uuid still
 * matches, or where no uuid was ever learnt. Jobs that got no answer wait in one process-wide list
 * behind a mutex: Abandon appends to it, and CancelAbandoned empties it through CancelIfOurs,
 * which asks OwnerOf first.
 */
#include "platform/core/cups/ownjobs.h"

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/jobrequest.h"

#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

// Jobs left behind while the service did not answer, cancelled once it does.
struct AbandonedJobs {
    std::mutex lock;
    std::vector<JobRef> jobs;
};

AbandonedJobs& abandoned() {
    static AbandonedJobs list;
    return list;
}

} // namespace

void Abandon(const JobRef& job) {
    std::lock_guard<std::mutex> lock(abandoned().lock);
    abandoned().jobs.push_back(job);
}

Ownership OwnerOf(http_t* http, const JobRef& job) {
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, job.queue, job.id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-uuid");
    ipp_t* answer = cupsDoRequest(http, request, "/");
    if (!answer)
        return Ownership::NoAnswer;
    // Without a uuid there is nothing to compare, so any answer counts as ours, even one that
    // reports an error.
    if (job.uuid.empty()) {
        ippDelete(answer);
        return Ownership::Ours;
    }
    ipp_attribute_t* uuid = ippFindAttribute(answer, "job-uuid", IPP_TAG_URI);
    const char* text = uuid ? ippGetString(uuid, 0, nullptr) : nullptr;
    // A failed request or an answer without job-uuid ends as NotOurs. The comparison must come
    // before ippDelete, which frees text.
    const bool ours = RequestSucceeded() && text && text == job.uuid;
    ippDelete(answer);
    return ours ? Ownership::Ours : Ownership::NotOurs;
}

ino_t SocketOf(http_t* http) {
    struct stat st {};
    // 0 stands for a descriptor that fstat could not read.
    return fstat(httpGetFd(http), &st) == 0 ? st.st_ino : 0;
}

// libcups's last status alone can be an earlier request's: the answer itself is looked at.
bool CancelIfOurs(http_t* http, const JobRef& job) {
    const Ownership owner = OwnerOf(http, job);
    // NotOurs gives true, as nothing is left to do; NoAnswer gives false, so that CancelAbandoned
    // keeps the job.
    if (owner != Ownership::Ours)
        return owner == Ownership::NotOurs;
    ipp_t* request = JobRequest(IPP_OP_CANCEL_JOB, job.queue, job.id);
    ipp_t* answer = cupsDoRequest(http, request, "/jobs/");
    const bool answered = answer != nullptr;
    ippDelete(answer);
    return answered;
}

void CancelAbandoned(CupsConnection& connection) {
    AbandonedJobs& list = abandoned();
    std::lock_guard<std::mutex> lock(list.lock);
    // A job leaves the list only after an answer; the first silence ends the loop and keeps that
    // job and the rest for a later call. The lock is held across these requests, so Abandon on
    // another thread waits, and nothing called from here may call Abandon.
    while (!list.jobs.empty() && CancelIfOurs(connection.Http(), list.jobs.back()))
        list.jobs.pop_back();
    connection.ThrowIfTimedOut();
}

std::string UuidOf(const std::string& queue, int job) {
    ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue, job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-uuid");
    ipp_t* answer = cupsDoRequest(CupsConnection::Current(), request, "/");
    ipp_attribute_t* found = answer ? ippFindAttribute(answer, "job-uuid", IPP_TAG_URI) : nullptr;
    // The text is copied into uuid before ippDelete frees the answer that holds it.
    std::string uuid = found && RequestSucceeded() ? ippGetString(found, 0, nullptr) : "";
    ippDelete(answer);
    return uuid;
}
