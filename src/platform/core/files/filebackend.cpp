/*
 * Presents one file as the sole entry of a printer list and hands the making of its document to
 * the maker given at construction, which gets the caller's context and the stored path.
 */
#include "platform/core/files/filebackend.h"

// entry_ is declared before path_, so it copies the path before the move empties it.
FileBackend::FileBackend(std::string kind, std::string path, Paper paper, int dpi,
                         DocumentMaker make)
    : entry_(std::move(kind) + ": " + path), path_(std::move(path)), paper_(std::move(paper)),
      dpi_(dpi), make_(std::move(make)) {}

PrintBackend::Destinations FileBackend::Enumerate() {
    return {{entry_}, entry_};
}

std::unique_ptr<DeviceContext> FileBackend::CreateContext(const std::string& printer,
                                                          const PrinterSettings& settings) {
    if (printer != entry_)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->printer = printer;
    dc->settings = settings;
    dc->dpiX = dc->dpiY = dpi_;
    // Portrait where the settings name no orientation.
    SetPaper(*dc, paper_, settings.orientation.value_or(poPortrait));
    return dc;
}

std::unique_ptr<DeviceContext> FileBackend::Recheck(std::unique_ptr<DeviceContext> dc) {
    return dc;
}

std::unique_ptr<PrintDocument> FileBackend::BeginDocument(const DeviceContext& dc,
                                                          const std::string&) {
    return make_(dc, path_);
}
