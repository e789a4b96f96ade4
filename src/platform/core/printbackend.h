#pragma once

#include "platform/core/page/pageframe.h"
#include "platform/core/page/stroketarget.h"
#include "platform/core/printersettings.h"

#include <QMarginsF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Index values of GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// An information context: what one printer with one set of settings answers.
struct DeviceContext {
    std::string printer;
    PrinterSettings settings;
    int horzResDots = 0;
    int vertResDots = 0;
    int dpiX = 0;
    int dpiY = 0;
    PageFrame page; // for drawing
    // The job option that names page.paperKey: a PPD's PageSize, or IPP's media.
    std::string paperOption = "PageSize";
    // Reached over the network, where the printer itself may still refuse a job or ask
    // for a password.
    bool atNetworkPrinter = false;

    virtual ~DeviceContext() = default;
};

int GetDeviceCaps(const DeviceContext& dc, int index);

// The sizes that a printer takes by their measures: the narrowest and shortest sheet and
// the widest and longest, portrait, in points, and the margins it keeps on every one.
struct CustomSizeRange {
    QSizeF minPoints;
    QSizeF maxPoints;
    QMarginsF marginsPoints;
};

// A printer's own names of the papers it takes and, where it takes sizes by their
// measures, their range.
struct PaperChoices {
    std::vector<std::string> names;
    std::optional<CustomSizeRange> custom;
};

// One open print document: its page to draw on, then its hand-over.
class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    virtual StrokeTarget& Page() = 0;
    // Ends the page and hands the document to the print service. keepGoing is
    // called while the document is handed over; false abandons it. Throws EPrinter
    // when the service does not take the document.
    virtual void Finish(const std::function<bool()>& keepGoing) = 0;
    // Throws the page away; nothing reaches the printer.
    virtual void Abandon() = 0;
    // The job's name at the service once it is finished ("Office-7"); empty for a file.
    virtual std::string JobName() const { return {}; }
    // Once finished: empty, or why the service cannot tell whether the page printed.
    virtual std::string Unsettled() const { return {}; }
};

// The printing service under the printer object.
class PrintBackend {
public:
    struct Destinations {
        std::vector<std::string> names;
        std::string defaultName; // empty when the service names no default
    };

    virtual ~PrintBackend() = default;
    // Called every few milliseconds on the asking thread while a request waits for the
    // service; the request itself then runs on a thread of its own.
    virtual void SetWhileWaiting(const std::function<void()>&) {}
    // Starts asking for the default printer and its context with default settings, on
    // a thread of its own, while the caller goes on: the next DefaultName, and a
    // CreateContext for that printer with those settings, take the answers (or the
    // failure); any other request first waits for them and drops them.
    virtual void ReadAheadDefault() {}
    // Between the two, the requests are the reads of one job, a moment apart: what one
    // of them downloaded may serve another.
    virtual void BeginOneReading() {}
    virtual void EndOneReading() noexcept {}
    // Throws EOSError when the service cannot be asked.
    virtual Destinations Enumerate() = 0;
    // The default printer's list entry, where a service can tell it without the whole
    // list; empty when the service names none that it lists. Throws EOSError when the
    // service cannot be asked.
    virtual std::string DefaultName();
    // True where the service has a printer of that name of its own, asked for that one
    // alone; false where it has none, or where only the whole list can tell.
    virtual bool HasPrinter(const std::string&) { return false; }
    // The printer's own names of the papers it takes (none when it names none), and the
    // range of its custom sizes.
    virtual PaperChoices Papers(const std::string&) { return {}; }
    // The entry of Papers that stands for the sizes a printer takes by their measures,
    // named as lp takes them: Custom.8x10in, Custom.210x297mm.
    static constexpr char customSizes[] = "Custom.WxH";
    // Null when no context can be made for that printer and those settings.
    virtual std::unique_ptr<DeviceContext> CreateContext(const std::string& printer,
                                                         const PrinterSettings& settings) = 0;
    // dc's printer and settings as the service answers now: dc itself while nothing it
    // answers has changed, a new context once something has, null once none can be made.
    virtual std::unique_ptr<DeviceContext> Recheck(std::unique_ptr<DeviceContext> dc) = 0;
    // Null when the printer cannot be opened for drawing.
    virtual std::unique_ptr<PrintDocument> BeginDocument(const DeviceContext& dc,
                                                         const std::string& title) = 0;
};
