#include "platform/core/files/pagefiles.h"
#include "platform/core/files/pngwriter.h"
#include "platform/core/plugins.h"

namespace {

BandProgress& pngProgress() {
    static BandProgress progress;
    return progress;
}

// Loaded once, and kept loaded: the documents it makes are its code.
PngWriter& pngWriter() {
    static PngWriter& writer = LoadPluginAs<PngWriter>(LANTERNFOLD_PNG_PLUGIN, "PNG writer");
    return writer;
}

} // namespace

std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path) {
    return pngWriter().Open(dc, path, pngProgress());
}

void SetPngProgress(BandProgress progress) {
    pngProgress() = std::move(progress);
}
