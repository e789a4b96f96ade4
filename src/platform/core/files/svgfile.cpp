/*
 * Gives an SVG page to draw on and writes it out in one piece when finished.
 */
#include "platform/core/files/filedocument.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/svgpage.h"

namespace {

class SvgFile : public FileDocument {
public:
    // FileDocument opens the file before page_ is made, so a path that cannot be created throws
    // first.
    SvgFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path), page_(dc.page, dc.dpiX, dc.dpiY, "Fortune cookie templates") {}
    StrokeTarget& Page() override { return page_; }
    void Finish(const std::function<bool()>&) override {
        Write(page_.Finish());
        Close();
    }

private:
    SvgPage page_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<SvgFile>(dc, path);
}
