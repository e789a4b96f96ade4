#include "platform/core/cups/cupsdocument.h"

#include "platform/core/cups/cupshandover.h"
#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/errors.h"
#include "platform/core/jobsignals.h"

namespace {

// The paper that the page was measured for and the copies chosen in the printer setup
// dialog. The page is already turned to its orientation and drawn at its true size from
// the printable corner, so every default of the queue that would move its ink is set
// back: the queue's orientation must not turn it again (the filters read landscape
// before orientation-requested), nor its scaling shrink it (fit-to-page is what older
// filters read), its number-up or booklet put it on part of a sheet, its border add ink
// in the margins, its mirror turn it over or its page set or ranges drop it; and a
// landscape page is to be turned onto the sheet even where the queue says not to turn
// pages (pdfAutoRotate). Sides, colour and quality stay the queue's.
std::vector<std::pair<std::string, std::string>> jobOptions(const DeviceContext& dc) {
    constexpr char portrait[] = "3";
    // The user's first: the sheet's own, added later, replace any of the same name.
    std::vector<std::pair<std::string, std::string>> options = dc.settings.jobOptions;
    if (!dc.page.paperKey.empty())
        options.emplace_back(dc.paperOption, dc.page.paperKey);
    options.emplace_back("orientation-requested", portrait);
    options.emplace_back("landscape", "false");
    options.emplace_back("pdfAutoRotate", "true");
    options.emplace_back("print-scaling", "none");
    options.emplace_back("fit-to-page", "false");
    options.emplace_back("number-up", "1");
    options.emplace_back("booklet", "off");
    options.emplace_back("page-border", "none");
    options.emplace_back("mirror", "false");
    options.emplace_back("page-set", "all");
    options.emplace_back("page-ranges", "1");
    options.emplace_back("copies", std::to_string(dc.settings.copies));
    return options;
}

} // namespace

const std::vector<std::string>& SheetSetJobOptions() {
    static const std::vector<std::string> names = [] {
        DeviceContext dc;
        dc.page.paperKey = "A4";
        dc.paperOption = "PageSize";
        std::vector<std::string> set{"media", "PageSize", "PageRegion"};
        for (const auto& [name, value] : jobOptions(dc))
            set.push_back(name);
        return set;
    }();
    return names;
}

std::unique_ptr<CupsDocument> CupsDocument::Open(const DeviceContext& dc,
                                                 const std::string& title) {
    return std::unique_ptr<CupsDocument>(new CupsDocument(dc, title));
}

CupsDocument::CupsDocument(const DeviceContext& dc, const std::string& title)
    : dc_(dc), title_(title), page_(dc.page, dc.dpiX, dc.dpiY, title) {}

void CupsDocument::Finish(const std::function<bool()>& keepGoing) {
    HandOverOrder order{cups_info::QueueName(dc_.printer), title_, jobOptions(dc_), page_.Finish(),
                        dc_.atNetworkPrinter};
    if (SignalArrived() || !keepGoing())
        throw EPrinter("Printing aborted");
    const std::string queue = order.queue;
    CupsHandOver handOver(std::move(order));
    jobName_ = queue + "-" + std::to_string(handOver.Run(keepGoing));
    unsettled_ = handOver.Unsettled();
}
