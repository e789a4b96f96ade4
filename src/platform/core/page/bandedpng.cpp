#include "platform/core/page/bandedpng.h"

#include "platform/core/page/paintertarget.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <png.h>

namespace {

constexpr int bytesPerPixel = 4; // as Qt draws: 0xffRRGGBB
// Measured on A4 at 600 dpi (black, then red): the row-above filter alone as small as
// libpng's trial of all five, at 0.19 s against 0.28 s (0.47 against 0.72 in colour);
// zlib's level 6 a third of level 3's bytes, level 9 twice its time for a tenth less.
constexpr int pngFilter = PNG_FILTER_UP;
constexpr int zlibLevel = 6;

void writeData(png_structp png, png_bytep data, png_size_t length) {
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    // A short write counts as a failure; png_error does not return, so libpng writes nothing after
    // it.
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushData(png_structp) {}

// libpng's own handlers print on standard error; the failure is reported once, by the
// caller.
void onError(png_structp png, png_const_charp) {
    // Lands at the setjmp in WriteTo; libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The picture's header: its size, grey or in colour, its resolution, and how its rows are
// compressed.
void writeHeader(png_structp png, png_infop info, QSize pixels, bool inGrey, int dpiX, int dpiY) {
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 inGrey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Thin strokes on white: filters that predict from the row above or the pixel before
    // win nothing that costs their trial, and zlib's lower levels keep most of the gain.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, pngFilter);
    png_set_compression_level(png, zlibLevel);
    constexpr double inchesPerMetre = 1 / 0.0254;
    png_set_pHYs(png, info, png_uint_32(std::lround(dpiX * inchesPerMetre)),
                 png_uint_32(std::lround(dpiY * inchesPerMetre)), PNG_RESOLUTION_METER);
    png_write_info(png, info);
}

// The band's first rows, each through row: grey from the red channel, or in colour.
void writeRows(png_structp png, const QImage& band, int rows, bool inGrey, png_byte* row) {
    const std::size_t channels = inGrey ? 1 : 3;
    for (int y = 0; y < rows; ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(band.constScanLine(y));
        for (int x = 0; x < band.width(); ++x) {
            png_byte* out = &row[std::size_t(x) * channels];
            out[0] = png_byte(qRed(pixel[x]));
            if (!inGrey) {
                out[1] = png_byte(qGreen(pixel[x]));
                out[2] = png_byte(qBlue(pixel[x]));
            }
        }
        png_write_row(png, row);
    }
}

} // namespace

BandedPng::BandedPng(QSize pixels, int dpiX, int dpiY, long long bandBytes)
    : pixels_(pixels), bandBytes_(bandBytes), dpiX_(dpiX), dpiY_(dpiY) {}

// A line's rows run between its ends, an arc's within its ellipse's box: Y1 to Y2 either
// way; a mitred corner reaches at most the pen's width past its point.
void BandedPng::keep(const Stroke& stroke) {
    // A pen of 5 dots widens the range by 11 rows above and below; a width of 0 counts as 1 and
    // gives 3.
    const int reach = 2 * std::max(stroke.pen.width, 1) + 1;
    const ArcSpec& p = stroke.points;
    strokes_.push_back({stroke, std::min(p.Y1, p.Y2) - reach, std::max(p.Y1, p.Y2) + reach});
}

void BandedPng::Line(TPoint from, TPoint to, const PenState& pen) {
    keep(Stroke::Line(from, to, pen));
}

void BandedPng::Arc(const ArcSpec& arc, const PenState& pen) {
    keep(Stroke::Arc(arc, pen));
}

// Whether every stroke is drawn in a grey (black, as by default): the picture on white
// then has no other colour, and is written as grey, byte for byte the same picture in a
// third of the bytes.
bool BandedPng::grey() const {
    return std::all_of(strokes_.begin(), strokes_.end(), [](const Kept& kept) {
        const TColor c = kept.stroke.pen.color;
        return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
    });
}

int BandedPng::BandRows() const {
    const long long rowBytes =
        std::max(1LL, static_cast<long long>(pixels_.width()) * bytesPerPixel);
    // With 16 MiB and 10000 pixels across, a row takes 40000 bytes and a band has 419 rows. The
    // inner max keeps the upper limit from falling below the lower one.
    return int(std::clamp<long long>(bandBytes_ / rowBytes, 1, std::max(1, pixels_.height())));
}

void BandedPng::drawBand(QImage& band, int top) const {
    band.fill(Qt::white);
    PainterTarget target(band, dpiX_, dpiY_, QTransform::fromTranslate(0, -top));
    for (const Kept& kept : strokes_) {
        if (kept.bottom < top || kept.top >= top + band.height())
            continue;
        const Stroke& s = kept.stroke;
        if (s.kind == Stroke::arc)
            target.Arc(s.points, s.pen);
        else
            target.Line({s.points.X1, s.points.Y1}, {s.points.X2, s.points.Y2}, s.pen);
    }
}

bool BandedPng::WriteTo(QIODevice& device, const BandProgress& progress) const {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int rows = BandRows();
    QImage band(pixels_.width(), rows, QImage::Format_RGB32);
    std::vector<png_byte> row(std::size_t(pixels_.width()) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // After setjmp: what a longjmp would find changed is never read again.
    const bool inGrey = grey();
    png_set_write_fn(png, &device, writeData, flushData);
    writeHeader(png, info, pixels_, inGrey, dpiX_, dpiY_);
    const int bands = (pixels_.height() + rows - 1) / rows;
    for (int top = 0; top < pixels_.height(); top += rows) {
        drawBand(band, top);
        writeRows(png, band, std::min(rows, pixels_.height() - top), inGrey, row.data());
        if (progress)
            progress(top / rows + 1, bands);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
