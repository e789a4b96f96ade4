#include "platform/core/cups/cupsdocument.h"

#include "platform/core/cups/cupshandover.h"
#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/errors.h"
#include "platform/core/jobsignals.h"

namespace {

// The paper and copies chosen in the printer setup dialog. The page is already turned
// to its orientation: a queue's own default orientation must not turn it again.
std::vector<std::pair<std::string, std::string>> jobOptions(const PrinterSettings& settings) {
    constexpr char portrait[] = "3";
    std::vector<std::pair<std::string, std::string>> options;
    if (!settings.paperKey.empty())
        options.emplace_back("PageSize", settings.paperKey);
    options.emplace_back("orientation-requested", portrait);
    options.emplace_back("copies", std::to_string(settings.copies));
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
    HandOverOrder order{cups_info::QueueName(dc_.printer), title_, jobOptions(dc_.settings),
                        page_.Finish()};
    if (SignalArrived() || !keepGoing())
        throw EPrinter("Printing aborted");
    const std::string queue = order.queue;
    CupsHandOver handOver(std::move(order));
    jobName_ = queue + "-" + std::to_string(handOver.Run(keepGoing));
    unsettled_ = handOver.Unsettled();
}
