/*
 * Routes requests about printers either to the print service's backend or to a file backend, and
 * keeps one current printer with its settings, a cached device context and at most one open
 * document. Until the list is read the current printer is a bare name in unlisted_; enumerate
 * turns that name into index_. Changing the printer or its settings drops the cached context, so
 * the next Handle makes a new one. BeginDoc attaches the canvas to the document's page; EndDoc and
 * Abort detach it before the document goes.
 */
#include "platform/core/printer.h"

#include "platform/core/errors.h"
#include "platform/core/page/targetcanvas.h"
#include "platform/core/printbackend.h"

#include <algorithm>

int GetDeviceCaps(const DeviceContext& dc, int index) {
    switch (index) {
    case HORZRES:
        return dc.horzResDots;
    case VERTRES:
        return dc.vertResDots;
    case LOGPIXELSX:
        return dc.dpiX;
    case LOGPIXELSY:
        return dc.dpiY;
    default:
        return 0;
    }
}

std::string PrintBackend::DefaultName() {
    const Destinations found = Enumerate();
    // A default that is missing from the list counts as none: the empty result makes CurrentName
    // throw noDefault.
    const bool listed =
        std::find(found.names.begin(), found.names.end(), found.defaultName) != found.names.end();
    return listed ? found.defaultName : std::string();
}

TPrinter::TPrinter(std::unique_ptr<PrintBackend> backend)
    : backend_(std::move(backend)), canvas_(std::make_unique<TargetCanvas>()) {}

TCanvas& TPrinter::Canvas() {
    return *canvas_;
}

TPrinter::~TPrinter() {
    if (document_)
        Abort();
}

template <class Call> auto TPrinter::ask(Call call) -> decltype(call()) {
    if (asking_)
        throw EPrinter(printer_messages::inProgress);
    asking_ = true;
    // Clears the flag when call throws too; otherwise every later request would be refused.
    struct Done {
        bool& asking;
        ~Done() { asking = false; }
    } done{asking_};
    return call();
}

void TPrinter::SetWhileWaiting(std::function<void()> whileWaiting) {
    whileWaiting_ = std::move(whileWaiting);
    // Job's constructor passes the function on only at the start, so a change during a job must
    // reach the backend here.
    if (jobUnderWay_)
        backend_->SetWhileWaiting(whileWaiting_);
}

std::function<void()> TPrinter::WhileWaiting() const {
    return jobUnderWay_ ? whileWaiting_ : std::function<void()>();
}

TPrinter::Job::Job(TPrinter& printer) : printer_(printer) {
    // Throws before the flag is set: no destructor runs for the refused Job, so the first one
    // keeps its flag and its function.
    if (printer_.jobUnderWay_)
        throw EPrinter(printer_messages::inProgress);
    printer_.jobUnderWay_ = true;
    printer_.backend_->SetWhileWaiting(printer_.whileWaiting_);
}

TPrinter::Job::~Job() {
    printer_.backend_->SetWhileWaiting({});
    printer_.jobUnderWay_ = false;
}

TPrinter::OneReading::OneReading(TPrinter& printer) : printer_(printer) {
    // Readings may nest: with two alive the count goes 0, 1, 2, 1, 0, and the backend hears only
    // of the first start and the last end.
    if (printer_.readings_++ == 0)
        printer_.backend_->BeginOneReading();
}

TPrinter::OneReading::~OneReading() {
    if (--printer_.readings_ == 0)
        printer_.backend_->EndOneReading();
}

std::string TPrinter::enumerate() {
    PrintBackend::Destinations found;
    try {
        // When the backend fails, ask has already cleared asking_ before the catch runs; it is
        // still set there only if ask itself refused.
        found = ask([this] { return backend_->Enumerate(); });
    } catch (const Exception&) {
        // A file needs no print service: its entry is listed alone, unless another request
        // was under way.
        if (!file_ || asking_)
            throw;
    }
    printers_ = std::move(found.names);
    // The file's entry comes last: after two service printers it has index 2, and index 0 when the
    // service failed.
    if (file_)
        printers_.push_back(file_->Enumerate().names.front());
    listed_ = true;
    // The printer chosen by name before the list was read gets its index now, or -1 if the list
    // lacks it.
    if (!unlisted_.empty()) {
        index_ = indexOf(unlisted_);
        unlisted_.clear();
    }
    return found.defaultName;
}

PrintBackend& TPrinter::backendFor(const std::string& printer) {
    return file_ && printer == file_->Enumerate().defaultName ? *file_ : *backend_;
}

// file must not be null: its default name is read here and becomes the current printer.
void TPrinter::UseFile(std::unique_ptr<PrintBackend> file) {
    refuseWhilePrinting();
    file_ = std::move(file);
    settings_ = {};
    handle_.reset();
    // Current before any list is read: the service's printers are asked for, beside the
    // file's entry, only where the list is wanted.
    printers_.clear();
    listed_ = false;
    index_ = -1;
    unlisted_ = file_->Enumerate().defaultName;
}

// Gives the first match, and -1 for an empty name even if the list holds one.
int TPrinter::indexOf(const std::string& name) const {
    const auto found = std::find(printers_.begin(), printers_.end(), name);
    return name.empty() || found == printers_.end() ? -1 : int(found - printers_.begin());
}

int TPrinter::PrinterIndex() {
    if (index_ < 0) {
        const std::string defaultName = enumerate();
        // enumerate may have set index_ from unlisted_; the default counts only where it did not.
        if (index_ < 0)
            index_ = indexOf(defaultName);
        if (index_ < 0)
            throw EPrinter(printer_messages::noDefault);
    }
    return index_;
}

void TPrinter::refuseWhilePrinting() const {
    if (document_ || asking_)
        throw EPrinter(printer_messages::inProgress);
}

void TPrinter::SetPrinterIndex(int index) {
    refuseWhilePrinting();
    // Read before the comparison below, since the first reading can move the current printer from
    // unlisted_ to index_.
    const std::vector<std::string>& list = Printers();
    if (index < 0 || index >= int(list.size()))
        throw EPrinter(printer_messages::notValid);
    // Choosing the current printer again keeps its settings and its handle.
    if (index != index_) {
        index_ = index;
        settings_ = {};
        handle_.reset();
    }
}

const std::vector<std::string>& TPrinter::Printers() {
    if (!listed_)
        enumerate();
    return printers_;
}

bool TPrinter::Choose(const std::string& name) {
    refuseWhilePrinting();
    if (!listed_ && !file_ && ask([&] { return backend_->HasPrinter(name); })) {
        if (unlisted_ != name) {
            settings_ = {};
            handle_.reset();
        }
        unlisted_ = name;
        return true;
    }
    // A no from HasPrinter is not final: the full list decides.
    Printers();
    const int index = indexOf(name);
    if (index < 0)
        return false;
    SetPrinterIndex(index);
    return true;
}

void TPrinter::ReadAhead() {
    if (index_ < 0 && !listed_ && unlisted_.empty() && !handle_ && !file_)
        backend_->ReadAheadDefault();
}

void TPrinter::Refresh() {
    refuseWhilePrinting();
    // A copy, because enumerate replaces printers_ and clears unlisted_.
    const std::string current = index_ >= 0 ? printers_[std::size_t(index_)] : unlisted_;
    enumerate();
    // The place may shift: a printer at index 2 moves to 1 when an earlier one is gone. If it is
    // gone itself, the next query for the index takes the default.
    index_ = indexOf(current);
    if (index_ < 0) {
        settings_ = {};
        handle_.reset();
    }
}

void TPrinter::SetSettings(const PrinterSettings& settings) {
    refuseWhilePrinting();
    if (settings != settings_) {
        settings_ = settings;
        handle_.reset();
    }
}

PaperChoices TPrinter::Papers() {
    // Fetched outside ask, because CurrentName may itself ask and a nested request is refused.
    const std::string name = CurrentName();
    return ask([&] { return backendFor(name).Papers(name); });
}

std::string TPrinter::CurrentName() {
    if (index_ >= 0)
        return printers_[std::size_t(index_)];
    // Here the list is read but nothing is current, so PrinterIndex picks the default or throws.
    if (listed_)
        return printers_[std::size_t(PrinterIndex())];
    if (unlisted_.empty()) {
        unlisted_ = ask([this] { return backend_->DefaultName(); });
        if (unlisted_.empty())
            throw EPrinter(printer_messages::noDefault);
    }
    return unlisted_;
}

const DeviceContext& TPrinter::Handle() {
    if (document_)
        return *handle_;
    const std::string name = CurrentName();
    if (handle_ && handle_->printer == name) {
        // An existing context for the same printer is rechecked with the backend, except while a
        // OneReading lives.
        if (readings_ == 0)
            handle_ = ask([&] { return backendFor(name).Recheck(std::move(handle_)); });
    } else {
        handle_ = ask([&] { return backendFor(name).CreateContext(name, settings_); });
    }
    if (!handle_)
        throw EPrinter(printer_messages::notValid);
    return *handle_;
}

void TPrinter::BeginDoc(const std::string& title) {
    refuseWhilePrinting();
    // The handle that the last refresh read: the page is the one its metrics describe.
    const DeviceContext& dc = handle_ && handle_->printer == CurrentName() ? *handle_ : Handle();
    std::unique_ptr<PrintDocument> document = backendFor(dc.printer).BeginDocument(dc, title);
    if (!document)
        throw EPrinter(printer_messages::notValid);
    // Set only once the backend has given a document, so a failed start leaves the printer free.
    document_ = std::move(document);
    canvas_->Attach(document_->Page());
}

void TPrinter::EndDoc() {
    if (!document_)
        return;
    canvas_->Detach();
    // The document stays open while it is handed over: whatever the callback lets
    // run meanwhile finds the printer busy.
    struct Close {
        // A reference to document_ itself, so the printer is freed even if Finish throws.
        std::unique_ptr<PrintDocument>& document;
        ~Close() { document.reset(); }
    } close{document_};
    // Cleared first, so that a failed hand-over does not leave the previous job's name and reason
    // standing.
    lastJob_.clear();
    lastUnsettled_.clear();
    document_->Finish(keepGoing_ ? keepGoing_ : [] { return true; });
    lastJob_ = document_->JobName();
    lastUnsettled_ = document_->Unsettled();
}

void TPrinter::Abort() {
    if (!document_)
        return;
    canvas_->Detach();
    // Taken out of document_ first, so the printer no longer counts as printing while Abandon
    // runs, or if it throws.
    std::unique_ptr<PrintDocument> document = std::move(document_);
    document->Abandon();
}

namespace {
std::unique_ptr<TPrinter>& programPrinter() {
    static std::unique_ptr<TPrinter> printer;
    return printer;
}

std::function<std::unique_ptr<PrintBackend>()>& backendMaker() {
    static std::function<std::unique_ptr<PrintBackend>()> make;
    return make;
}
} // namespace

TPrinter& Printer() {
    std::unique_ptr<TPrinter>& printer = programPrinter();
    if (!printer) {
        if (!backendMaker())
            throw Exception("No print backend was chosen for the program printer");
        printer = std::make_unique<TPrinter>(backendMaker()());
    }
    return *printer;
}

void SetPrintBackendMaker(std::function<std::unique_ptr<PrintBackend>()> make) {
    // Takes effect at the next creation; a printer that already exists keeps its backend.
    backendMaker() = std::move(make);
}

// Destroys the printer held before, which aborts its open document; references that Printer() gave
// out earlier are then invalid.
void SetPrinter(std::unique_ptr<TPrinter> printer) {
    programPrinter() = std::move(printer);
}
