#include "pictures.h"

#include <QBuffer>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QtMath>
#include <algorithm>
#include <array>

namespace {

constexpr int logoPixels = 130;
// The sides of the icon's renderings, in pixels.
constexpr std::array<int, 8> iconSides{16, 24, 32, 48, 64, 96, 128, 256};
// The sides the window system is given: task bars and switchers at ratio 1 and 2. The
// largest one is read only where asked for; it would double what the window holds.
constexpr int largestGivenSide = 128;

// One of the pictures. PNG is named outright: a reader left to find the format asks every
// image plugin installed first, and loads each one, the SVG renderer among them.
QImage picture(const QString& name) {
    // Read in place, as a resource's bytes: a resource opened as a file is read through
    // a buffer of its own, and maps more of Qt Core.
    QByteArray bytes = QResource(":/lanternfold/" + name).uncompressedData();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage scaledTo(QImage image, int side) {
    if (image.width() == side)
        return image;
    return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

class IconEngine : public QIconEngine {
public:
    // The rendering of the next side up, scaled down where none is of the side asked for.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        if (side <= 0)
            return {};
        const auto rendered = std::lower_bound(iconSides.begin(), iconSides.end(), side);
        const int from = rendered == iconSides.end() ? iconSides.back() : *rendered;
        return QPixmap::fromImage(scaledTo(picture(QString("icon-%1.png").arg(from)), side));
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : iconSides)
            if (side <= largestGivenSide)
                sizes << QSize(side, side);
        return sizes;
    }
    QIconEngine* clone() const override { return new IconEngine; }
};

} // namespace

// The rendering for the next whole ratio up, scaled down where the ratio is not whole.
QPixmap Logo(qreal pixelRatio) {
    const int rendered = std::clamp(qCeil(pixelRatio), 1, 3);
    QPixmap pixmap = QPixmap::fromImage(
        scaledTo(picture(QString("logo-%1x.png").arg(rendered)), qCeil(logoPixels * pixelRatio)));
    pixmap.setDevicePixelRatio(pixelRatio);
    return pixmap;
}

QIcon ProgramIcon() {
    return QIcon(new IconEngine);
}
