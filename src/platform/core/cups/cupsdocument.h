#pragma once

#include "platform/core/page/pdfpage.h"
#include "platform/core/printbackend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The job options that every document sets itself, whatever else a caller asks of the
// queue: the paper's (media, PageSize, PageRegion), the copies, and those that would
// move the sheet's ink (number-up, orientation-requested, print-scaling and the like).
const std::vector<std::string>& SheetSetJobOptions();

// One document for a CUPS queue: the page is a PDF in memory on the printer's own
// metrics, and Finish hands that PDF to the service with the chosen paper and copies
// (see CupsHandOver), reporting the service's answer.
class CupsDocument : public PrintDocument {
public:
    static std::unique_ptr<CupsDocument> Open(const DeviceContext& dc, const std::string& title);

    StrokeTarget& Page() override { return page_; }
    void Finish(const std::function<bool()>& keepGoing) override;
    void Abandon() override {}
    std::string JobName() const override { return jobName_; }
    std::string Unsettled() const override { return unsettled_; }

private:
    CupsDocument(const DeviceContext& dc, const std::string& title);

    DeviceContext dc_;
    std::string title_;
    PdfPage page_;
    std::string jobName_;
    std::string unsettled_;
};
