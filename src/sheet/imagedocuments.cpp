#include "imagedocuments.h"

#include "bandedpng.h"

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

// A PNG drawn in bands: any page the command allows fits in a few MiB.
class PngFile : public FileDocument {
public:
    PngFile(const DeviceContext& dc, const std::string& path)
        : FileDocument(path), png_(dc.page.Pixels(dc.dpiX), dc.dpiX, dc.dpiY) {}
    StrokeTarget& Page() override { return png_; }
    void Finish(const std::function<bool()>&) override {
        if (!png_.WriteTo(File()))
            throw EWriteError();
        Close();
    }

private:
    BandedPng png_;
};

} // namespace

std::unique_ptr<PrintDocument> OpenSvgFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<SvgFile>(dc, path);
}

std::unique_ptr<PrintDocument> OpenPngFile(const DeviceContext& dc, const std::string& path) {
    return std::make_unique<PngFile>(dc, path);
}
