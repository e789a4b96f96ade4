/*
 * Gives a PDF page to draw on and writes it out whole when finished.
 */
#include "platform/core/files/filedocument.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/pdfpage.h"

namespace {

class PdfFile : public FileDocument {
public:
    PdfFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path), page_(dc.page, dc.dpiX, dc.dpiY, {}) {}
    StrokeTarget& Page() override { return page_; }
    void Finish(const std::function<bool()>&) override {
        Write(page_.Finish());
        // Comes after the write, as it puts the new file in the earlier one's place.
        Close();
    }

private:
    PdfPage page_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenPdfFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<PdfFile>(dc, path);
}
