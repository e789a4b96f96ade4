#pragma once

#include "platform/core/cups/cupsprinterinfo.h"
#include "platform/core/cups/earlieranswers.h"
#include "platform/core/printbackend.h"

#include <functional>
#include <memory>

// The CUPS printing service, as the environment names it (CUPS_SERVER, or the
// system's scheduler). The printer's own resolution and imageable area come from
// the service (PPD, or IPP attributes for a queue without one); the page is written
// as a PDF by the program's own PDF page (page/pdfpage) and submitted through libcups,
// so that a document the service refuses is reported.
class CupsBackend : public PrintBackend {
public:
    void SetWhileWaiting(const std::function<void()>& whileWaiting) override {
        whileWaiting_ = whileWaiting;
    }
    void ReadAheadDefault() override;
    void BeginOneReading() override { oneReading_ = true; }
    void EndOneReading() noexcept override;
    Destinations Enumerate() override;
    // The user's default (from lpoptions or the service), asked for alone.
    std::string DefaultName() override;
    // A queue of the scheduler: the printers that DNS-SD announces need the whole list.
    bool HasPrinter(const std::string& printer) override;
    PaperChoices Papers(const std::string& printer) override;
    std::unique_ptr<DeviceContext> CreateContext(const std::string& printer,
                                                 const PrinterSettings& settings) override;
    std::unique_ptr<DeviceContext> Recheck(std::unique_ptr<DeviceContext> dc) override;
    std::unique_ptr<PrintDocument> BeginDocument(const DeviceContext& dc,
                                                 const std::string& title) override;

private:
    // The answer of read(), asked on a thread of its own while whileWaiting_ runs here.
    template <class Read> auto beside(Read read) -> decltype(read());

    static Destinations enumerate();
    static std::shared_ptr<const cups_info::QueueEntry> defaultEntry();

    std::function<void()> whileWaiting_;
    EarlierAnswers earlier_;
    // Between BeginOneReading and EndOneReading: the paper list keeps its PPD for the next
    // context.
    bool oneReading_ = false;
};

// Has the program printer print through the system's print service.
void UseCupsPrinting();
