// Drawing the densest sheet: half-inch cookies on a Letter page at 1200 dpi,
// 8.0 x 10.5 inches printable (9600 x 12600 dots, 16 x 21 cells).
#include "geometry.h"
#include "platform/core/paintercanvas.h"
#include "recordingcanvas.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

constexpr int dpi = 1200;
constexpr int cookieDots = 500 * dpi / 1000; // position 8: half an inch
constexpr int pageWidthDots = 8 * dpi;
constexpr int pageHeightDots = 21 * dpi / 2;
constexpr int cellsPerSheet = (pageWidthDots / cookieDots) * (pageHeightDots / cookieDots);

void drawSheet(TCanvas& canvas) {
    DrawCookieSheet(canvas, cookieDots, cookieDots, pageWidthDots, pageHeightDots, true, {});
}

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
        image.fill(Qt::white);
        PainterCanvas canvas;
        canvas.Attach(image, dpi);
        drawSheet(canvas);
        canvas.Detach();
    }
    setCells(state);
}

void PdfSheet(benchmark::State& state) {
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            pdf.setResolution(dpi);
            pdf.setPageSize(QPageSize(QPageSize::Letter));
            pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);
            PainterCanvas canvas;
            canvas.Attach(pdf, dpi);
            drawSheet(canvas);
            canvas.Detach();
        }
        bytes = buffer.size();
    }
    setCells(state);
    state.counters["pdf_bytes"] = double(bytes);
}

} // namespace

BENCHMARK(RecordingCanvasSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfSheet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
