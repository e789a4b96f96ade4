/*
 * Collects a page's strokes in memory and encodes them only at Finish, through the file that the
 * base class holds. The progress callback is one value shared by all documents and read at Finish,
 * so a change also reaches those already open.
 */
#include "platform/core/errors.h"
#include "platform/core/files/filedocument.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/page/bandedpng.h"

namespace {

BandProgress& pngProgress() {
    static BandProgress progress;
    return progress;
}

// A PNG drawn in bands: any page the command allows fits in a few MiB.
class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path), png_(dc.page.Pixels(dc.dpiX), dc.dpiX, dc.dpiY) {}
    StrokeTarget& Page() override { return png_; }
    void Finish(const std::function<bool()>&) override {
        // Throwing here skips Close, so a picture written only in part is never closed as
        // finished.
        if (!png_.WriteTo(File(), pngProgress()))
            throw EWriteError();
        Close();
    }

private:
    BandedPng png_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<PngFile>(dc, path);
}

void SetPngProgress(BandProgress progress) {
    pngProgress() = std::move(progress);
}
