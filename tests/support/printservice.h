#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The private CUPS schedulers that the test fixture starts (see
// print-service-fixture.sh): one with a PDF printer, one without printers and
// one that has been stopped.
namespace print_service {

enum Scheduler { WithPdfPrinter, Empty, Stopped };

// Empty when the schedulers run; otherwise why they do not.
QString UnavailableReason();
QString Socket(Scheduler scheduler);
// Points this process's libcups (and Qt's) at the scheduler, or at another socket.
void Use(Scheduler scheduler);
void UseSocket(const QString& socket);
// Use(scheduler), then a new program printer over CUPS, as at a start of the program.
void InstallCupsPrinter(Scheduler scheduler);
// Makes the program's printer entry name current; false when it is not listed.
bool SelectPrinter(const std::string& name);
// Runs lpadmin against the scheduler; false (with a warning) when it fails.
bool Lpadmin(const QStringList& arguments, Scheduler scheduler = WithPdfPrinter);
// Cancels every job of the queue.
bool CancelJobs(const QString& queue);
// Adds a PDF printer whose sheets land in OutputFolder(), with the PPD of Debian's
// PDF printer or another one.
bool AddPdfPrinter(const QString& name, const QString& ppd = {});
inline constexpr char pdfPrinterPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
QString OutputFolder();
// The scheduler with the PDF printer's access log; the requests that it has answered
// so far, and how many of them were operation ("Create-Job"); -1 when the log cannot be
// read. The counts wait until every answer given is logged.
QString AccessLog();
int AccessLogRequests();
int AccessLogCount(const QString& operation);
// The jobs of the queue (of every queue when empty) that are not yet done (pending, held,
// processing, stopped); -1 when the scheduler does not answer within 2 s.
int ActiveJobs(const QString& queue);
// The documents that the scheduler with the PDF printer holds for its jobs not yet done,
// in the order the jobs came: each page as the program handed it over.
QStringList SpooledDocuments();
// Stops the queue (cupsdisable), so that the jobs it accepts wait with their documents;
// StartQueue lets them print.
bool StopQueue(const QString& queue);
bool StartQueue(const QString& queue);
// Kills the scheduler with its PDF printer at once, as a crash does; Restart brings it back,
// with its jobs, or having lost every trace of them (a crash before it wrote them down).
bool Kill();
bool Restart(bool forgetJobs = false);
// Freezes the scheduler with its PDF printer (SIGSTOP), as a hung service; Thaw resumes it.
bool Freeze();
bool Thaw();
// The PDFs in OutputFolder(), oldest first, once count of them have arrived whole,
// or after timeoutMs: a bound that only a hung scheduler reaches.
inline constexpr int pdfWaitMs = 180000;
QStringList WaitForPdfs(int count, int timeoutMs = pdfWaitMs);
// The PDFs in OutputFolder() once the scheduler has no job left, or after timeoutMs: what
// will arrive has arrived, so a count of them tells that no more came.
QStringList PdfsOnceIdle(int timeoutMs = pdfWaitMs);

inline constexpr char printerName[] = "LanternfoldPDF";

// The driverless printers that the fixture starts where a test asks for them: why they
// are not there (empty when they are), a printer's name, and the folder where it keeps
// what it gets. The borderless one's default paper, A4, has no margins.
enum class Driverless { WithMargins, Borderless };
QString DriverlessUnavailableReason();
QString DriverlessPrinter(Driverless printer = Driverless::WithMargins);
QString DriverlessReceived(Driverless printer = Driverless::WithMargins);
// Makes a queue for the printer, as an administrator would (lpadmin -m everywhere): a
// queue is listed at once, where a printer that only DNS-SD announces may be missed by a
// short browse on a busy machine.
bool AddDriverlessQueue(Driverless printer);
// Points this process's libcups at the bus where DNS-SD announces the driverless printer.
void UseDriverlessBus();

} // namespace print_service

// Skips the test function, in one line, when the schedulers are not there.
#define REQUIRE_PRINT_SERVICE()                                                                    \
    do {                                                                                           \
        const QString reason_ = print_service::UnavailableReason();                                \
        if (!reason_.isEmpty())                                                                    \
            QSKIP(qPrintable("print service unavailable: " + reason_));                            \
    } while (false)
