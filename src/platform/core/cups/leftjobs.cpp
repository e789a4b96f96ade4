/*
 * Finds held jobs that earlier hand-overs left on a queue, and makes the marks by which a
 * hand-over knows its own job. MyHeldJobs turns the flat list of attributes in the service's
 * answer into one record for each job, and LeftJobs picks from such records by name, hold and age
 * without asking the service again.
 */
#include "platform/core/cups/leftjobs.h"

#include "platform/core/cups/jobrequest.h"

#include <array>
#include <cstdio>
#include <cups/cups.h>
#include <iterator>
#include <random>

namespace {

std::string textOf(ipp_attribute_t* attribute) {
    const char* text = ippGetString(attribute, 0, nullptr);
    return text ? text : "";
}

// Takes one attribute of the job that the answer lists at this point.
void take(ActiveJob& job, bool& held, ipp_attribute_t* attribute, const std::string& name) {
    if (name == "job-id")
        job.id = ippGetInteger(attribute, 0);
    else if (name == "job-uuid")
        job.uuid = textOf(attribute);
    else if (name == HandOverMark)
        job.handOver = textOf(attribute);
    else if (name == "job-name")
        job.name = textOf(attribute);
    else if (name == "job-state")
        held = ippGetInteger(attribute, 0) == IPP_JSTATE_HELD;
    else if (name == "job-hold-until")
        job.heldWithoutEnd = textOf(attribute) == "indefinite"; // and held: see finish
    else if (name == "time-at-creation")
        job.created = std::time_t(ippGetInteger(attribute, 0));
}

// For the kind "Report" both "Report" and "Report (2)" match, but "Reports" does not: the space
// and bracket keep a longer word out.
bool ofKind(const std::string& name, const std::string& kind) {
    return name == kind || name.rfind(kind + " (", 0) == 0;
}

} // namespace

std::vector<ActiveJob> MyHeldJobs(http_t* http, const std::string& queue) {
    static const char* const wanted[] = {"job-id",    "job-uuid",       "job-name",
                                         "job-state", "job-hold-until", "time-at-creation",
                                         HandOverMark};
    ipp_t* request = JobRequest(IPP_OP_GET_JOBS, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "pending-held");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    const IppAnswer answer{cupsDoRequest(http, request, "/")};
    std::vector<ActiveJob> jobs;
    if (!answer.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return jobs;
    // The answer lists each job's attributes in turn, with a separator between two jobs.
    ActiveJob job;
    bool held = false;
    // Closes the job gathered so far. State and hold may be listed in either order, so they are
    // combined only here; a record without a job-id, as from an empty answer, is dropped.
    const auto finish = [&] {
        job.heldWithoutEnd = job.heldWithoutEnd && held;
        if (job.id != 0)
            jobs.push_back(job);
        // Without the reset, an attribute the next job lacks would keep this job's value.
        job = ActiveJob{};
        held = false;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer.ipp); a; a = ippNextAttribute(answer.ipp)) {
        if (ippGetGroupTag(a) == IPP_TAG_OPERATION)
            continue;
        // A separator has no name.
        if (!ippGetName(a)) {
            finish();
            continue;
        }
        take(job, held, a, ippGetName(a));
    }
    // No separator need follow the last job.
    finish();
    return jobs;
}

std::vector<int> LeftJobs(const std::vector<ActiveJob>& jobs, const std::string& kind,
                          int olderThanSeconds, std::time_t now) {
    std::vector<int> left;
    // An empty kind would match jobs without a name.
    if (kind.empty())
        return left;
    for (const ActiveJob& job : jobs)
        if (job.heldWithoutEnd && ofKind(job.name, kind) && now - job.created >= olderThanSeconds)
            left.push_back(job.id);
    return left;
}

std::string NewHandOverMark() {
    std::random_device source;
    std::string mark;
    constexpr int words = 4;
    for (int word = 0; word < words; ++word) {
        // Eight digits and the terminating zero; the padding turns 0x2a into "0000002a", so a mark
        // always has 32 characters.
        std::array<char, 9> hex{};
        std::snprintf(hex.data(), hex.size(), "%08x", unsigned(source()));
        mark += hex.data();
    }
    return mark;
}
