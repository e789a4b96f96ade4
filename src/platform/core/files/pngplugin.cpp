/*
 * Makes PNG documents for the plugin: the page takes the drawing, then is written into the open
 * file band by band, with the progress callback passed along.
 */
#include "platform/core/files/pngplugin.h"

#include "platform/core/errors.h"
#include "platform/core/files/filedocument.h"

namespace {

// A PNG drawn in bands: any page the command allows fits in a few MiB.
class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path, BandProgress progress)
        : FileDocument(path), png_(dc.page.Pixels(dc.dpiX), dc.dpiX, dc.dpiY),
          progress_(std::move(progress)) {}
    StrokeTarget& Page() override { return png_; }
    void Finish(const std::function<bool()>&) override {
        // Throwing here skips Close, so an unfinished new file never takes an earlier one's place.
        if (!png_.WriteTo(File(), progress_))
            throw EWriteError();
        Close();
    }

private:
    BandedPng png_;
    BandProgress progress_;
};

} // namespace

std::unique_ptr<PrintDocument>
PngWriterPlugin::Open(const DeviceContext& dc, const std::string& path, BandProgress progress) {
    return std::make_unique<PngFile>(dc, path, std::move(progress));
}
