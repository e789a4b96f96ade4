#include "platform/core/cups/activeconnection.h"
#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/cupshandover.h"
#include "platform/core/cups/jobrequest.h"
#include "platform/core/errors.h"

#include <chrono>
#include <cups/cups.h>
#include <iterator>
#include <string>
#include <thread>

// What became of the handed-over job, as the service tells it.

namespace {

// How often a service that cannot be reached is tried again after it lost an answer.
constexpr std::chrono::milliseconds retryInterval(100);

} // namespace

// The job's state as the service tells it on a connection of its own, asked again
// while the service cannot be reached, up to the hand-over's time limit. A job the
// service does not know was forgotten where it had been sent the whole document.
CupsHandOver::JobStatus CupsHandOver::stateOnceAnswered(int job, bool sentWhole) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(HandOverLimitSeconds());
    while (!aborted_) {
        try {
            CupsConnection fresh(HandOverLimitSeconds());
            const ActiveConnection active(*this, fresh);
            http_t* http = fresh.Http();
            ipp_t* request = JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, order_.queue, job);
            static const char* const wanted[] = {"job-state", "job-state-reasons",
                                                 "number-of-documents", "job-uuid"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                          int(std::size(wanted)), nullptr, wanted);
            ipp_t* response = cupsDoRequest(http, request, "/");
            if (fresh.TimedOut()) {
                ippDelete(response);
                return {JobState::NoAnswer, {}};
            }
            if (response && RequestSucceeded()) {
                // Another client's job under our number: ours is forgotten.
                ipp_attribute_t* uuid = ippFindAttribute(response, "job-uuid", IPP_TAG_URI);
                const char* text = uuid ? ippGetString(uuid, 0, nullptr) : nullptr;
                if (!uuid_.empty() && (!text || text != uuid_)) {
                    ippDelete(response);
                    return {sentWhole ? JobState::Forgotten : JobState::Gone,
                            "the job is not known"};
                }
                JobStatus status = stateIn(response);
                ippDelete(response);
                return status;
            }
            ippDelete(response);
            if (cupsLastError() < IPP_STATUS_ERROR_INTERNAL) {
                if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
                    return {JobState::Gone, LastErrorText()};
                return {sentWhole ? JobState::Forgotten : JobState::Gone, "the job is not known"};
            }
        } catch (const EOSError&) {
            // Not running at the moment: it may be on its way back.
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {JobState::NoAnswer, {}};
        std::this_thread::sleep_for(retryInterval);
    }
    return {JobState::NoAnswer, {}};
}

CupsHandOver::JobStatus CupsHandOver::stateIn(ipp_t* response) {
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state ? ippGetInteger(state, 0) : 0;
    if (value == IPP_JSTATE_CANCELED)
        return {JobState::Gone, "the job was cancelled"};
    if (value == IPP_JSTATE_ABORTED)
        return {JobState::Gone, "the job was aborted"};
    if (value < IPP_JSTATE_PENDING || value > IPP_JSTATE_COMPLETED)
        return {JobState::Gone, "the job is not known"};
    ipp_attribute_t* documents = ippFindAttribute(response, "number-of-documents", IPP_TAG_INTEGER);
    bool incoming = documents && ippGetInteger(documents, 0) == 0;
    if (ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(reasons); ++i)
            incoming = incoming || std::string(ippGetString(reasons, i, nullptr)) == "job-incoming";
    if (incoming)
        return {JobState::Incomplete, "the document did not arrive whole"};
    return {value == IPP_JSTATE_HELD ? JobState::Complete : JobState::Released, {}};
}
