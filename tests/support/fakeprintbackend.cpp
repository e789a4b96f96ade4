/*
 * Stands in for a real print service. The backend keeps no printers or pages itself but works on a
 * FakeService shared with the test, so what the test sets there counts from the next call on. A
 * context is made from a named printer's size and resolution, a document from a context, and the
 * drawing is recorded in the service's documents, where it outlives the document object. Finish or
 * Abandon ends the recording, which InkColours can then replay.
 */
#include "fakeprintbackend.h"

#include "platform/core/errors.h"
#include "platform/core/page/paintertarget.h"
#include "platform/core/printer.h"

#include <QImage>
#include <QPainter>

FakePrinter* FakeService::find(const std::string& name) {
    for (FakePrinter& p : printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

namespace {
// Carries the service's generation from when the context was made, for Recheck to compare.
struct FakeContext : DeviceContext {
    std::uint64_t generation = 0;
};
} // namespace

PrintBackend::Destinations FakePrintBackend::Enumerate() {
    if (service_->enumerationError)
        throw EOSError(service_->enumerationError->first, service_->enumerationError->second);
    Destinations found;
    for (const FakePrinter& p : service_->printers)
        found.names.push_back(p.name);
    found.defaultName = service_->defaultName;
    return found;
}

std::unique_ptr<DeviceContext> FakePrintBackend::CreateContext(const std::string& printer,
                                                               const PrinterSettings& settings) {
    const FakePrinter* entry = service_->find(printer);
    if (!entry || entry->handleFails)
        return nullptr;
    // Counts only contexts really made: an unknown printer or a failing handle has returned null
    // before this.
    ++service_->contextsMade;
    auto dc = std::make_unique<FakeContext>();
    dc->printer = printer;
    dc->settings = settings;
    // Landscape swaps the printable width and height but not the resolutions: 4800 x 6400 dots
    // become 6400 x 4800.
    const bool landscape = settings.orientation == poLandscape;
    dc->horzResDots = landscape ? entry->pageHeight : entry->pageWidth;
    dc->vertResDots = landscape ? entry->pageWidth : entry->pageHeight;
    dc->dpiX = entry->dpiX;
    dc->dpiY = entry->dpiY;
    dc->generation = service_->generation;
    return dc;
}

// The context must be one that CreateContext made, since the cast relies on it. It comes back
// unchanged while its generation is current; otherwise a new one is made for the same printer and
// settings, or null when that printer is gone or its handle fails.
std::unique_ptr<DeviceContext> FakePrintBackend::Recheck(std::unique_ptr<DeviceContext> dc) {
    const FakePrinter* entry = service_->find(dc->printer);
    if (entry && !entry->handleFails &&
        static_cast<const FakeContext&>(*dc).generation == service_->generation)
        return dc;
    return CreateContext(dc->printer, dc->settings);
}

namespace {

class Document : public PrintDocument {
public:
    Document(std::shared_ptr<FakeService> service, std::size_t index, int dpi)
        : service_(std::move(service)), index_(index), painter_(record().page, dpi, dpi) {}

    StrokeTarget& Page() override { return painter_; }
    void Finish(const std::function<bool()>& keepGoing) override {
        painter_.End();
        keepGoing();
        if (service_->whileFinishing)
            service_->whileFinishing();
        // Looked up only after the hook has run, so a printer that whileFinishing removes or makes
        // refuse fails this job and leaves finished false.
        const FakePrinter* entry = service_->find(record().printer);
        if (!entry)
            throw EPrinter("The print service did not take the document: no such printer");
        if (!entry->refusal.empty())
            throw EPrinter(entry->refusal);
        record().finished = true;
    }
    void Abandon() override {
        painter_.End();
        record().abandoned = true;
    }

private:
    FakeDocument& record() { return service_->documents[index_]; }

    // This and index_ must stay declared before painter_, whose initialiser calls record() and
    // needs both.
    std::shared_ptr<FakeService> service_;
    std::size_t index_;
    PainterTarget painter_;
};

} // namespace

std::unique_ptr<PrintDocument> FakePrintBackend::BeginDocument(const DeviceContext& dc,
                                                               const std::string& title) {
    const FakePrinter* entry = service_->find(dc.printer);
    if (!entry || entry->openFails)
        return nullptr;
    // The record is added before the Document is built, because the painter draws into its page
    // from the start; the first document gets index 0.
    FakeDocument& document = service_->documents.emplace_back();
    document.printer = dc.printer;
    document.title = title;
    document.settings = dc.settings;
    document.dots = QSize(dc.horzResDots, dc.vertResDots);
    return std::make_unique<Document>(service_, service_->documents.size() - 1, dc.dpiX);
}

QSet<QRgb> InkColours(const FakeDocument& document) {
    QImage image(document.dots / 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(0.1, 0.1);
    painter.drawPicture(0, 0, document.page);
    painter.end();
    QSet<QRgb> colours;
    // Collects every pixel colour, so a 4800 x 6400 page costs 480 x 640 lookups; the set drops
    // duplicates.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    colours.remove(qRgb(255, 255, 255));
    return colours;
}

std::shared_ptr<FakeService> InstallFakeService(std::vector<FakePrinter> printers,
                                                const std::string& defaultName) {
    auto service = std::make_shared<FakeService>();
    service->printers = std::move(printers);
    service->defaultName = defaultName;
    SetPrinter(std::make_unique<TPrinter>(std::make_unique<FakePrintBackend>(service)));
    return service;
}
