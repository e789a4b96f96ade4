#include "cupsdocument.h"

#include "cupsconnection.h"
#include "cupsprinterinfo.h"
#include "errors.h"

#include <cups/cups.h>
#include <vector>

namespace {

constexpr qsizetype chunkBytes = 64 * 1024;

std::function<void(CupsDocument::Step)>& stepHook() {
    static std::function<void(CupsDocument::Step)> hook;
    return hook;
}

void reached(CupsDocument::Step step) {
    if (stepHook())
        stepHook()(step);
}

// How long the hand-over of a document may wait for an answer.
constexpr int handOverLimitSeconds = 60;

// Jobs whose hand-over was given up while the service did not answer.
std::vector<std::pair<std::string, int>>& abandonedJobs() {
    static std::vector<std::pair<std::string, int>> jobs;
    return jobs;
}

// Cancels the abandoned jobs now that the service answers.
void cancelAbandoned(const CupsConnection& connection) {
    auto& jobs = abandonedJobs();
    while (!jobs.empty() && !connection.TimedOut()) {
        cupsCancelJob2(CupsConnection::Current(), jobs.back().first.c_str(), jobs.back().second, 0);
        if (!connection.TimedOut())
            jobs.pop_back();
    }
    connection.ThrowIfTimedOut();
}

// libcups overwrites its last error with every request: read it before any clean-up.
std::string lastError() {
    const char* text = cupsLastErrorString();
    return text && *text ? text : ippErrorString(cupsLastError());
}

[[noreturn]] void refused(const std::string& why) {
    throw EPrinter("The print service did not take the document: " + why);
}

// Create-Job asked of the scheduler itself, so that a refusal carries its own words.
int createJob(const std::string& queue, const std::string& title, int optionCount,
              cups_option_t* options) {
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 cups_info::PrinterUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    cupsEncodeOptions2(request, optionCount, options, IPP_TAG_JOB);
    ipp_t* response = cupsDoRequest(CupsConnection::Current(), request, "/");
    int job = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    }
    ippDelete(response);
    return job;
}

// Why the scheduler does not hold the job it was handed; empty when it holds it
// (pending, held, processing, stopped or completed). Its answer to the last step
// of the hand-over can be a stale one when it went away meanwhile.
std::string notHeld(const std::string& queue, int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 cups_info::PrinterUri(queue).c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "job-state");
    ipp_t* response = cupsDoRequest(CupsConnection::Current(), request, "/");
    std::string why;
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        why = lastError();
    } else {
        ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
        const int value = state ? ippGetInteger(state, 0) : 0;
        if (value == IPP_JSTATE_CANCELED)
            why = "the job was cancelled";
        else if (value == IPP_JSTATE_ABORTED)
            why = "the job was aborted";
        else if (value < IPP_JSTATE_PENDING || value > IPP_JSTATE_COMPLETED)
            why = "the job is not known";
    }
    ippDelete(response);
    return why;
}

// The paper and copies chosen in the printer setup dialog.
int jobOptions(const DeviceContext& dc, cups_option_t** options) {
    const PrinterSettings& settings = dc.settings;
    int count = 0;
    if (!settings.paperKey.empty())
        count = cupsAddOption("PageSize", settings.paperKey.c_str(), count, options);
    count = cupsAddOption("copies", std::to_string(settings.copies).c_str(), count, options);
    return count;
}

} // namespace

void CupsDocument::SetStepHook(std::function<void(Step)> hook) {
    stepHook() = std::move(hook);
}

std::unique_ptr<CupsDocument> CupsDocument::Open(const DeviceContext& dc,
                                                 const std::string& title) {
    return std::unique_ptr<CupsDocument>(new CupsDocument(dc, title));
}

CupsDocument::CupsDocument(const DeviceContext& dc, const std::string& title)
    : dc_(dc), title_(title), page_(dc.layout, dc.dpiX, dc.dpiY, title) {}

void CupsDocument::Finish(const std::function<bool()>& keepGoing) {
    const QByteArray pdf = page_.Finish();
    if (!keepGoing())
        throw EPrinter("Printing aborted");
    // The window handles its messages while the service takes its time.
    CupsConnection connection(handOverLimitSeconds, keepGoing);
    http_t* http = connection.Http();
    cancelAbandoned(connection);
    const std::string queue = cups_info::QueueName(dc_.printer);
    cups_option_t* options = nullptr;
    const int count = jobOptions(dc_, &options);
    const int job = createJob(queue, title_, count, options);
    cupsFreeOptions(count, options);
    connection.ThrowIfTimedOut();
    if (job == 0)
        refused(lastError());
    reached(Step::JobCreated);

    // A job the service may still hold once it answers again is cancelled then.
    const auto checkAnswered = [&] {
        if (connection.TimedOut()) {
            abandonedJobs().push_back({queue, job});
            connection.ThrowIfTimedOut();
        }
    };
    const auto giveUp = [&](const std::string& why) {
        checkAnswered();
        cupsCancelJob2(http, queue.c_str(), job, 0);
        refused(why);
    };
    if (cupsStartDocument(http, queue.c_str(), job, title_.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        giveUp(lastError());
    reached(Step::DocumentStarted);
    for (qsizetype sent = 0; sent < pdf.size(); sent += chunkBytes) {
        if (!keepGoing()) {
            cupsFinishDocument(http, queue.c_str());
            cupsCancelJob2(http, queue.c_str(), job, 0);
            throw EPrinter("Printing aborted");
        }
        const qsizetype n = std::min(chunkBytes, pdf.size() - sent);
        if (cupsWriteRequestData(http, pdf.constData() + sent, size_t(n)) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(http, queue.c_str());
            giveUp(lastError());
        }
    }
    reached(Step::DataSent);
    if (cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        giveUp(lastError());
    checkAnswered();
    const std::string why = notHeld(queue, job);
    if (!why.empty())
        giveUp(why);
}
