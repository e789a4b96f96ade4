#pragma once

#include "platform/core/page/canvas.h"
#include "platform/core/printersettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TargetCanvas;
class PrintBackend;
class PrintDocument;
struct DeviceContext;
struct PaperChoices;

// The program's printer: the printer list, the current printer and its settings,
// its device handle, and the one print document that may be open on it.
class TPrinter {
public:
    explicit TPrinter(std::unique_ptr<PrintBackend> backend);
    ~TPrinter();

    // Index of the current printer in Printers(). The first query, and every query
    // while none has been chosen, makes the service's default printer current.
    int PrinterIndex();
    // Makes entry index current with its default settings. Changing the printer
    // or its settings while a document is open fails with "Printing in progress".
    void SetPrinterIndex(int index);
    const std::vector<std::string>& Printers();
    // Makes the printer named current with its default settings, as SetPrinterIndex
    // would: while the list has not been read, a printer that the service has of its
    // own is asked for alone, without the list's look-ups on the network. False where
    // the list has no such printer.
    bool Choose(const std::string& name);
    // The current printer's list entry; before the list is needed, the service's
    // default is asked for alone.
    std::string CurrentName();
    // Before anything else is read: starts asking the service for its default printer
    // and that printer's metrics, beside whatever the caller does until its first read.
    void ReadAhead();
    // Asks the service for its printers again; the current printer stays current
    // while it is still listed.
    void Refresh();

    // Adds a printer that writes files (one list entry, its default) to the service's,
    // in place of the one added before, and makes it current with its default settings;
    // nothing asks the service until the list is read. The one way to print to a file.
    void UseFile(std::unique_ptr<PrintBackend> file);

    const PrinterSettings& Settings() const { return settings_; }
    void SetSettings(const PrinterSettings& settings);

    // Made on first need and kept until the printer or its settings change;
    // while a document is open, the one it was begun with. Every other call asks the
    // service whether its answers still hold, unless a OneReading lives.
    const DeviceContext& Handle();

    // While one lives, a handle once made is taken as it is: the reads of one job
    // that follow each other at once ask the service once.
    class OneReading {
    public:
        explicit OneReading(TPrinter& printer);
        ~OneReading();
        OneReading(const OneReading&) = delete;
        OneReading& operator=(const OneReading&) = delete;

    private:
        TPrinter& printer_;
    };

    TCanvas& Canvas();
    bool Printing() const { return document_ != nullptr; }
    // title: the job's name at the print service, its kind first, any details after it
    // in brackets ("Sheet (A4)"); a later run knows the jobs that an ended one left held
    // by their kind.
    void BeginDoc(const std::string& title = {});
    // The job's name for every document begun from now on, where the program's own is not
    // wanted (VCL's Printer.Title); empty: the program's.
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }
    void EndDoc();
    void Abort();
    // The current printer's own names of its papers, and the range of its custom sizes.
    PaperChoices Papers();
    // The service's name for the last document EndDoc handed over ("Office-7").
    const std::string& LastJob() const { return lastJob_; }
    // Empty, or why the service cannot tell whether that document printed.
    const std::string& LastUnsettled() const { return lastUnsettled_; }
    // Called while a document is handed to the service; answers whether to go on.
    void SetOnAbortCheck(std::function<bool()> keepGoing) { keepGoing_ = std::move(keepGoing); }
    // Called every few milliseconds while a job waits: for the service to answer about
    // its printers, or for whatever else the job waits on (WhileWaiting).
    void SetWhileWaiting(std::function<void()> whileWaiting);
    // What a job under way calls while it waits; empty outside a job.
    std::function<void()> WhileWaiting() const;

    // While one lives, a print job is under way: another one fails with "Printing in
    // progress", and the printer's waits for the service call the while-waiting
    // function. Whatever that lets run finds the printer busy: a call that would ask the
    // service, or change the printer or its settings, fails the same way meanwhile.
    class Job {
    public:
        explicit Job(TPrinter& printer);
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

    private:
        TPrinter& printer_;
    };

private:
    // Fetches the printer list; returns the service's default.
    std::string enumerate();
    int indexOf(const std::string& name) const;
    void refuseWhilePrinting() const;
    // call(), which asks the service; refused while another request is under way.
    template <class Call> auto ask(Call call) -> decltype(call());
    PrintBackend& backendFor(const std::string& printer);

    std::unique_ptr<PrintBackend> backend_;
    std::unique_ptr<PrintBackend> file_;
    std::vector<std::string> printers_;
    bool listed_ = false;
    int index_ = -1;
    std::string unlisted_; // the current printer while the list has not been read
    PrinterSettings settings_;
    std::unique_ptr<DeviceContext> handle_;
    std::unique_ptr<TargetCanvas> canvas_;
    std::unique_ptr<PrintDocument> document_;
    std::string title_;
    std::function<bool()> keepGoing_;
    std::function<void()> whileWaiting_;
    std::string lastJob_;
    std::string lastUnsettled_;
    int readings_ = 0;    // the OneReadings alive
    bool asking_ = false; // a request to the service is under way
    bool jobUnderWay_ = false;
};

// The program-wide printer, made on first use over the backend that each program's
// main chooses with SetPrintBackendMaker; without one, Printer() throws.
TPrinter& Printer();
void SetPrintBackendMaker(std::function<std::unique_ptr<PrintBackend>()> make);
// Puts another printer in its place (tests run the program against their own); null
// has the next Printer() make a fresh one.
void SetPrinter(std::unique_ptr<TPrinter> printer);
