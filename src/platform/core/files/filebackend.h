#pragma once

#include "platform/core/paper.h"
#include "platform/core/printbackend.h"

#include <functional>
#include <memory>
#include <string>

// A printer that writes its page to a file instead of a print service: the whole
// sheet printable where the paper has no margins, at one resolution on both axes. Its
// one list entry names the file ("PDF: /home/user/sheet.pdf").
class FileBackend : public PrintBackend {
public:
    // Opens the document for the file; throws EFCreateError when it cannot be created.
    using DocumentMaker =
        std::function<std::unique_ptr<PrintDocument>(const DeviceContext&, const std::string&)>;

    FileBackend(std::string kind, std::string path, Paper paper, int dpi, DocumentMaker make);

    Destinations Enumerate() override;
    std::unique_ptr<DeviceContext> CreateContext(const std::string& printer,
                                                 const PrinterSettings& settings) override;
    std::unique_ptr<DeviceContext> Recheck(std::unique_ptr<DeviceContext> dc) override;
    std::unique_ptr<PrintDocument> BeginDocument(const DeviceContext& dc,
                                                 const std::string& title) override;

    const std::string& Entry() const { return entry_; }

private:
    std::string entry_;
    std::string path_;
    Paper paper_;
    int dpi_;
    DocumentMaker make_;
};
