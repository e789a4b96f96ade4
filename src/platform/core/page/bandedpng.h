#pragma once

#include "platform/core/page/stroketarget.h"

#include <QIODevice>
#include <QSize>
#include <functional>
#include <vector>

// Told after each band is written: how many are, of how many.
using BandProgress = std::function<void(int written, int bands)>;

class QImage;

// A PNG page of any size in bounded memory: the strokes are kept, and at Finish the
// page is drawn band by band, each band's rows written out before the next is drawn.
class BandedPng : public StrokeTarget {
public:
    // bandBytes: how much picture is drawn at once.
    BandedPng(QSize pixels, int dpiX, int dpiY, long long bandBytes = 16LL * 1024 * 1024);

    void Line(TPoint from, TPoint to, const PenState& pen) override;
    void Arc(const ArcSpec& arc, const PenState& pen) override;

    // Writes the whole picture; false when the device takes not all of it.
    bool WriteTo(QIODevice& device, const BandProgress& progress = {}) const;

    // The rows drawn at once: about bandBytes of pixels, at least one row.
    int BandRows() const;

private:
    struct Kept {
        Stroke stroke;
        int top, bottom; // the rows it can touch
    };
    void keep(const Stroke& stroke);
    // The strokes that reach band's rows, from row top of the picture down.
    void drawBand(QImage& band, int top) const;
    bool grey() const;

    QSize pixels_;
    long long bandBytes_;
    int dpiX_;
    int dpiY_;
    std::vector<Kept> strokes_;
};
