#include "platform/core/cups/leftjobs.h"

#include "platform/core/cups/jobrequest.h"

#include <ctime>
#include <cups/cups.h>
#include <iterator>
#include <vector>

namespace {

struct HeldJob {
    int id = 0;
    std::string name;
    std::time_t created = 0;
    bool heldByUs = false; // until further notice, as a hand-over holds it
};

std::vector<HeldJob> heldJobs(http_t* http, const std::string& queue) {
    static const char* const wanted[] = {"job-id", "job-name", "job-state", "job-hold-until",
                                         "time-at-creation"};
    ipp_t* request = JobRequest(IPP_OP_GET_JOBS, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    const IppAnswer answer{cupsDoRequest(http, request, "/")};
    std::vector<HeldJob> jobs;
    if (!answer.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return jobs;
    // The answer lists each job's attributes in turn, a separator between two jobs.
    HeldJob job;
    bool held = false;
    const auto finish = [&] {
        if (held && job.id != 0)
            jobs.push_back(job);
        job = HeldJob{};
        held = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer.ipp); a; a = ippNextAttribute(answer.ipp)) {
        const char* name = ippGetName(a);
        if (!name) {
            finish();
            continue;
        }
        const std::string attribute = name;
        if (attribute == "job-id")
            job.id = ippGetInteger(a, 0);
        else if (attribute == "job-name")
            job.name = ippGetString(a, 0, nullptr) ? ippGetString(a, 0, nullptr) : "";
        else if (attribute == "job-state")
            held = ippGetInteger(a, 0) == IPP_JSTATE_HELD;
        else if (attribute == "job-hold-until")
            job.heldByUs = ippGetString(a, 0, nullptr) &&
                           std::string(ippGetString(a, 0, nullptr)) == "indefinite";
        else if (attribute == "time-at-creation")
            job.created = std::time_t(ippGetInteger(a, 0));
    }
    finish();
    return jobs;
}

bool ofKind(const std::string& name, const std::string& kind) {
    return name == kind || name.rfind(kind + " (", 0) == 0;
}

} // namespace

int CancelLeftJobs(http_t* http, const std::string& queue, const std::string& kind,
                   int olderThanSeconds) {
    if (kind.empty())
        return 0;
    const std::time_t now = std::time(nullptr);
    int cancelled = 0;
    for (const HeldJob& job : heldJobs(http, queue)) {
        if (!job.heldByUs || !ofKind(job.name, kind) || now - job.created < olderThanSeconds)
            continue;
        const IppAnswer answer{
            cupsDoRequest(http, JobRequest(IPP_OP_CANCEL_JOB, queue, job.id), "/jobs/")};
        if (answer.ipp && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            ++cancelled;
    }
    return cancelled;
}
