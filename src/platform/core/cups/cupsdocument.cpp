#include "platform/core/cups/cupsdocument.h"

#include "platform/core/cups/cupshandover.h"
#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/errors.h"
#include "platform/core/jobsignals.h"

namespace {

// The paper that the page was measured for and the copies chosen in the printer setup
// dialog. The page is already turned to its orientation and drawn at its true size: a
// queue's own default orientation must not turn it again, nor its scaling default
// shrink it (fit-to-page is what older filters read).
std::vector<std::pair<std::string, std::string>> jobOptions(const DeviceContext& dc) {
    constexpr char portrait[] = "3";
    std::vector<std::pair<std::string, std::string>> options;
    if (!dc.page.paperKey.empty())
        options.emplace_back(dc.paperOption, dc.page.paperKey);
    options.emplace_back("orientation-requested", portrait);
    options.emplace_back("print-scaling", "none");
    options.emplace_back("fit-to-page", "false");
    options.emplace_back("copies", std::to_string(dc.settings.copies));
    return options;
}

} // namespace

std::unique_ptr<CupsDocument> CupsDocument::Open(const DeviceContext& dc,
                                                 const std::string& title) {
    return std::unique_ptr<CupsDocument>(new CupsDocument(dc, title));
}

CupsDocument::CupsDocument(const DeviceContext& dc, const std::string& title)
    : dc_(dc), title_(title), page_(dc.page, dc.dpiX, dc.dpiY, title) {}

void CupsDocument::Finish(const std::function<bool()>& keepGoing) {
    HandOverOrder order{cups_info::QueueName(dc_.printer), title_, jobOptions(dc_), page_.Finish()};
    if (SignalArrived() || !keepGoing())
        throw EPrinter("Printing aborted");
    const std::string queue = order.queue;
    CupsHandOver handOver(std::move(order));
    jobName_ = queue + "-" + std::to_string(handOver.Run(keepGoing));
    unsettled_ = handOver.Unsettled();
}
