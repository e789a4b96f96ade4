/*
 * Builds the IPP requests that the CUPS code shares and reads the answers to them. Both request
 * builders go through the queue form, so a job's request names its printer and user just as a
 * queue's does.
 */
#include "platform/core/cups/jobrequest.h"

#include "platform/core/cups/cupsprinterinfo.h"

#include <cups/cups.h>

ipp_t* JobRequest(ipp_op_t operation, const std::string& queue) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 cups_info::PrinterUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

ipp_t* JobRequest(ipp_op_t operation, const std::string& queue, int job) {
    ipp_t* request = JobRequest(operation, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    return request;
}

bool IppAnswer::Has(const char* name, const char* value) const {
    ipp_attribute_t* found = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    for (int i = 0; found && i < ippGetCount(found); ++i)
        if (const char* text = ippGetString(found, i, nullptr); text && std::string(text) == value)
            return true;
    return false;
}

// Empty too where the attribute is missing or no answer came: ippFindAttribute and ippGetString
// both pass a null on.
std::string IppAnswer::Text(const char* name) const {
    const char* text = ippGetString(ippFindAttribute(ipp, name, IPP_TAG_ZERO), 0, nullptr);
    return text ? text : "";
}

bool RequestSucceeded() {
    // The success codes lie together from IPP_STATUS_OK (0) to this one (7), so an answer that
    // ignored an attribute (1) still succeeds.
    return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
