#include "imagedocuments.h"

#include "platform/core/errors.h"
#include "platform/core/filebackend.h"
#include "platform/core/paintercanvas.h"

#include <QImage>
#include <QSvgGenerator>
#include <optional>

namespace {

class SvgFile : public FileDocument {
public:
    SvgFile(const DeviceContext& dc, const std::string& path) : FileDocument(path) {
        const QSize page = dc.layout.fullRectPixels(dc.dpiX).size();
        svg_.setOutputDevice(&File());
        svg_.setSize(page);
        svg_.setViewBox(QRect(QPoint(0, 0), page));
        svg_.setResolution(dc.dpiX);
        svg_.setTitle("Fortune cookie templates");
        painter_.emplace(svg_, dc.dpiX);
    }
    StrokeTarget& Page() override { return *painter_; }
    void Finish(const std::function<bool()>&) override {
        painter_->End();
        Close();
    }

private:
    QSvgGenerator svg_;
    std::optional<PainterTarget> painter_; // begun once the generator is set up
};

class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path),
          image_(dc.layout.fullRectPixels(dc.dpiX).size(), QImage::Format_RGB32) {
        image_.fill(Qt::white);
        constexpr double inchesPerMetre = 1 / 0.0254;
        image_.setDotsPerMeterX(int(dc.dpiX * inchesPerMetre + 0.5));
        image_.setDotsPerMeterY(int(dc.dpiY * inchesPerMetre + 0.5));
        painter_.emplace(image_, dc.dpiX);
    }
    StrokeTarget& Page() override { return *painter_; }
    void Finish(const std::function<bool()>&) override {
        painter_->End();
        if (!image_.save(&File(), "PNG"))
            throw EWriteError();
        Close();
    }

private:
    QImage image_;
    std::optional<PainterTarget> painter_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<SvgFile>(dc, path);
}

std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<PngFile>(dc, path);
}
