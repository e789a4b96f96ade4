// The PNG writer's plugin: the one part of the print path that draws with Qt Gui.
#include "platform/core/errors.h"
#include "platform/core/files/filedocument.h"
#include "platform/core/files/pngwriter.h"

#include <QObject>

namespace {

// A PNG drawn in bands: any page the command allows fits in a few MiB.
class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path, BandProgress progress)
        : FileDocument(path), png_(dc.page.Pixels(dc.dpiX), dc.dpiX, dc.dpiY),
          progress_(std::move(progress)) {}
    StrokeTarget& Page() override { return png_; }
    void Finish(const std::function<bool()>&) override {
        if (!png_.WriteTo(File(), progress_))
            throw EWriteError();
        Close();
    }

private:
    BandedPng png_;
    BandProgress progress_;
};

} // namespace

class PngWriterPlugin : public QObject, public PngWriter {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LANTERNFOLD_PNG_WRITER_IID)
    Q_INTERFACES(PngWriter)

public:
    std::unique_ptr<PrintDocument> Open(const DeviceContext& dc, const std::string& path,
                                        BandProgress progress) override {
        return std::make_unique<PngFile>(dc, path, std::move(progress));
    }
};

#include "pngplugin.moc"
