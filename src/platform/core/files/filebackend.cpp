#include "platform/core/files/filebackend.h"

#include "platform/core/page/pageframe.h"

namespace {

// The sheet's exact size in points: Qt rounds the points of a size it defines in
// millimetres or inches to whole ones.
QSizeF exactPoints(const QPageSize& paper) {
    switch (paper.definitionUnits()) {
    case QPageSize::Millimeter:
        return paper.definitionSize() * (pointsPerInch / millimetresPerInch);
    case QPageSize::Inch:
        return paper.definitionSize() * pointsPerInch;
    default:
        return paper.size(QPageSize::Point);
    }
}

} // namespace

FileBackend::FileBackend(std::string kind, std::string path, const QPageSize& paper, int dpi,
                         DocumentMaker make)
    : entry_(std::move(kind) + ": " + path),
      path_(std::move(path)), paper_{paper.key().toStdString(), exactPoints(paper), {}}, dpi_(dpi),
      make_(std::move(make)) {}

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
