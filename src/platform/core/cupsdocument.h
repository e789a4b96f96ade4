#pragma once

#include "pdfpage.h"
#include "printbackend.h"

#include <QByteArray>
#include <functional>
#include <memory>

// One document for a CUPS queue: the page is a PDF in memory on the printer's own
// metrics, and Finish submits that PDF through libcups with the
// chosen paper and copies, reporting the scheduler's answer.
class CupsDocument : public PrintDocument {
public:
    static std::unique_ptr<CupsDocument> Open(const DeviceContext& dc, const std::string& title);

    StrokeTarget& Page() override { return page_; }
    void Finish(const std::function<bool()>& keepGoing) override;
    void Abandon() override {}

    // The steps of a hand-over, for tests that make the service fail at one of them.
    enum class Step { JobCreated, DocumentStarted, DataSent };
    static void SetStepHook(std::function<void(Step)> hook);

private:
    CupsDocument(const DeviceContext& dc, const std::string& title);

    DeviceContext dc_;
    std::string title_;
    PdfPage page_;
};
