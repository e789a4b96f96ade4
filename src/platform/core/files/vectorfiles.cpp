#include "platform/core/files/filedocument.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/pdfpage.h"
#include "platform/core/page/svgpage.h"

namespace {

// A file whose page gives the whole file at once when it is finished: the PDF and the
// SVG page.
template <class TextPage> class WholePageFile : public FileDocument {
public:
    WholePageFile(const DeviceContext& dc, const std::string& path, const std::string& title)
        : FileDocument(path), page_(dc.page, dc.dpiX, dc.dpiY, title) {}
    StrokeTarget& Page() override { return page_; }
    void Finish(const std::function<bool()>&) override {
        Write(page_.Finish());
        Close();
    }

private:
    TextPage page_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenPdfFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<WholePageFile<PdfPage>>(dc, path, std::string());
}

std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<WholePageFile<SvgPage>>(dc, path, "Fortune cookie templates");
}
