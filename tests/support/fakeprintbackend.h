#pragma once

#include "platform/core/printbackend.h"

#include <QPicture>
#include <QRgb>
#include <QSet>
#include <QSize>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A printing service that answers whatever a test sets: any printers, any
// default, odd resolutions, handles and documents that fail.
struct FakePrinter {
    FakePrinter(std::string name_, int dpiX_ = 600, int dpiY_ = 600, int pageWidth_ = 4800,
                int pageHeight_ = 6400)
        : name(std::move(name_)), dpiX(dpiX_), dpiY(dpiY_), pageWidth(pageWidth_),
          pageHeight(pageHeight_) {}

    std::string name;
    int dpiX = 600;
    int dpiY = 600;
    int pageWidth = 4800; // portrait, dots
    int pageHeight = 6400;
    bool handleFails = false;
    bool openFails = false;
    std::string refusal; // non-empty: Finish fails with it
};

struct FakeDocument {
    std::string printer;
    std::string title;
    PrinterSettings settings;
    QPicture page;
    QSize dots; // the printable area the page was begun with
    bool finished = false;
    bool abandoned = false;
};

struct FakeService {
    std::vector<FakePrinter> printers;
    std::string defaultName;
    std::optional<std::pair<int, std::string>> enumerationError;
    std::uint64_t generation = 0; // bump to mark a change of the printers' configuration
    int contextsMade = 0;
    std::deque<FakeDocument> documents;   // a deque: an open page never moves
    std::function<void()> whileFinishing; // runs inside Finish, after the abort check

    FakePrinter* find(const std::string& name);
};

class FakePrintBackend : public PrintBackend {
public:
    explicit FakePrintBackend(std::shared_ptr<FakeService> service)
        : service_(std::move(service)) {}

    Destinations Enumerate() override;
    std::unique_ptr<DeviceContext> CreateContext(const std::string& printer,
                                                 const PrinterSettings& settings) override;
    std::unique_ptr<DeviceContext> Recheck(std::unique_ptr<DeviceContext> dc) override;
    std::unique_ptr<PrintDocument> BeginDocument(const DeviceContext& dc,
                                                 const std::string& title) override;

private:
    std::shared_ptr<FakeService> service_;
};

// The colours a page was drawn in, replayed at a tenth of its size: a line in one
// colour shows in that colour and its blends with the white paper. White is left out.
QSet<QRgb> InkColours(const FakeDocument& document);

// Makes a printer over a fake service the program's printer; returns the service.
std::shared_ptr<FakeService> InstallFakeService(std::vector<FakePrinter> printers,
                                                const std::string& defaultName);
