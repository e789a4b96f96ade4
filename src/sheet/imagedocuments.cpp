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
        // The generator gives the sheet's size in whole units of its resolution: in
        // thousandths of a point the sheet keeps its exact size, drawn on in dots.
        constexpr int unitsPerPoint = 1000;
        constexpr int pointsPerInch = 72;
        const QSizeF points = dc.page.sizePoints;
        svg_.setOutputDevice(&File());
        svg_.setSize((points * unitsPerPoint).toSize());
        svg_.setResolution(pointsPerInch * unitsPerPoint);
        svg_.setViewBox(QRectF(QPointF(0, 0), points * dc.dpiX / pointsPerInch));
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

// The page's pixels, refused before anything is allocated where the picture would take
// more memory than a desktop can spare, or than malloc would hand out without having.
QSize pngPixels(const DeviceContext& dc) {
    constexpr double maxImageBytes = 2.0 * 1024 * 1024 * 1024;
    constexpr double bytesPerPixel = 4;
    const QSize pixels = dc.page.Pixels(dc.dpiX);
    if (double(pixels.width()) * pixels.height() * bytesPerPixel > maxImageBytes)
        throw Exception("The picture is too large: " + std::to_string(pixels.width()) + " x " +
                        std::to_string(pixels.height()) + " pixels");
    return pixels;
}

class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path), image_(pngPixels(dc), QImage::Format_RGB32) {
        if (image_.isNull())
            throw Exception("Out of memory for the picture");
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
