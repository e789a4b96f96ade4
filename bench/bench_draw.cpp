// Drawing the densest sheet: half-inch cookies on A4 at 300 dpi as the PDF printer
// of the print service describes it (2479 x 3508 dots, 16 x 23 cells).
#include "geometry.h"
#include "paintercanvas.h"
#include "platform/core/page/pdfpage.h"
#include "platform/core/paper.h"
#include "recordingcanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <benchmark/benchmark.h>

namespace {

constexpr int dpi = 300;
// Multiplying before dividing keeps the whole-number result exact: 500 * 300 / 1000 = 150 dots.
constexpr int cookieDots = 500 * dpi / 1000; // position 8: half an inch
constexpr int pageWidthDots = 2479;
constexpr int pageHeightDots = 3508;
// Whole-number division drops the part cells at the edges, as the loops of DrawCookieSheet do:
// 2479 / 150 = 16 across and 3508 / 150 = 23 down, 368 cells.
constexpr int cellsPerSheet = (pageWidthDots / cookieDots) * (pageHeightDots / cookieDots);

void drawSheet(TCanvas& canvas) {
    DrawCookieSheet(canvas, cookieDots, cookieDots, pageWidthDots, pageHeightDots, true, {});
}

// Call it after the timing loop, when iterations() holds the final number; kIsRate then divides
// the total number of cells by the elapsed time.
void setCells(benchmark::State& state) {
    state.counters["cells/s"] =
        benchmark::Counter(double(cellsPerSheet) * state.iterations(), benchmark::Counter::kIsRate);
}

void RecordingCanvasSheet(benchmark::State& state) {
    for (auto _ : state) {
        RecordingCanvas canvas;
        drawSheet(canvas);
        benchmark::DoNotOptimize(canvas.calls.size());
    }
    setCells(state);
}

void ImageSheet(benchmark::State& state) {
    QImage image(pageWidthDots, pageHeightDots, QImage::Format_Grayscale8);
    for (auto _ : state) {
        // Clearing the image is part of the measured time, so that each pass draws on a blank
        // sheet.
        image.fill(Qt::white);
        PainterCanvas canvas;
        canvas.Attach(image, dpi, dpi);
        drawSheet(canvas);
        canvas.Detach();
    }
    setCells(state);
}

void PdfSheet(benchmark::State& state) {
    // 595 x 842 points of 1/72 inch give 2479 x 3508 dots at 300 dpi, the page that drawSheet
    // fills.
    const PageFrame a4 = FrameFor({"A4", QSizeF(595, 842), {}}, poPortrait);
    qint64 bytes = 0;
    for (auto _ : state) {
        PdfPage page(a4, dpi, dpi, "Fortune cookies");
        TargetCanvas canvas;
        canvas.Attach(page);
        drawSheet(canvas);
        // Finish stays inside the loop so that completing the file is timed too.
        bytes = page.Finish().size();
    }
    setCells(state);
    state.counters["pdf_bytes"] = double(bytes);
}

} // namespace

BENCHMARK(RecordingCanvasSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfSheet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
