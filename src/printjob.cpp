#include "printjob.h"

#include "geometry.h"
#include "platform/core/beside.h"
#include "platform/core/errors.h"
#include "platform/core/jobsignals.h"
#include "platform/core/printer.h"
#include "platform/core/stringlist.h"
#include "prt.h"

std::vector<std::string> TagKinds;

void CreateTagKinds() {
    TagKinds = {"Standard",  "Rounded Corners", "Curved Ends", "Bow Tie",
                "Rectangle", "Oval/Circle",     "Scalloped"};
}

std::string PrintLogPath() {
    return HomeFolder() + "/_~PrtCookies.Txt";
}

namespace {

const std::string& tagKind(int index) {
    if (index < 0 || index >= int(TagKinds.size()))
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return TagKinds[std::size_t(index)];
}

} // namespace

std::string SheetTitle(std::int16_t widthPosition, std::int16_t lengthPosition) {
    return "Lanternfold sheet (" + ThousandthsText(PositionToThousandths(widthPosition)) + " x " +
           ThousandthsText(PositionToThousandths(lengthPosition)) + " in)";
}

void PrintSheetPage(TPrinter& printer, const SheetPage& page, const TNotifyEvent& onColumnDone,
                    std::function<void()> onGoneAtExit) {
    // A signal held back ends the drawing after the column at hand: the largest sheet
    // that a printer can report takes a second or more to draw.
    const TNotifyEvent columnDone = [&onColumnDone] {
        if (onColumnDone)
            onColumnDone();
        if (SignalArrived())
            throw EPrinter("Printing aborted");
    };
    printer.BeginDoc(page.title);
    try {
        DrawCookieSheet(printer.Canvas(), page.cookie.W, page.cookie.L, page.area.width,
                        page.area.height, page.printTabs, columnDone);
    } catch (...) {
        // Half a page is worth nothing to the user: it never reaches the output.
        printer.Abort();
        throw;
    }
    struct AtExit {
        explicit AtExit(std::function<void()> hook) { Beside::SetAtExitAfterWork(std::move(hook)); }
        ~AtExit() { Beside::SetAtExitAfterWork({}); }
        AtExit(const AtExit&) = delete;
        AtExit& operator=(const AtExit&) = delete;
    } const atExit(std::move(onGoneAtExit));
    printer.EndDoc();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): see .clang-tidy
void PrintCookieSheet(std::int16_t widthPosition, std::int16_t lengthPosition,
                      const std::string& acrossText, const std::string& downText,
                      const std::string& widthText, const std::string& lengthText, int kindIndex,
                      bool printTabs) {
    TPrinter& printer = Printer();
    // Until its log is written: the log is always the last job's.
    const TPrinter::Job job(printer);
    ReadPrinterMetrics();
    TStringList log;
    log.Add(PrtName);
    log.Add(tagKind(kindIndex));
    log.Add("Printable area is X =" + std::to_string(PrtPageWidth) +
            " Y =" + std::to_string(PrtPageHeight));
    log.Add("dpi =" + std::to_string(PrtDpiX));
    const CookieExtents dots = CookieDots(widthPosition, lengthPosition);
    log.Add("# of " + acrossText + " " + downText);
    log.Add("Cookie size in inches is W =" + widthText + " L =" + lengthText);
    log.Add("Cookie size in dots is W =" + std::to_string(dots.W) +
            " L =" + std::to_string(dots.L));

    // A signal ends the program only once the page is either with the service, with its
    // log written, or not started there at all.
    const SignalsHeldBack held;
    // The log with its last line, saved once: after the hand-over, or should the program
    // end while the page is handed over (its display gone), as it ends; the hand-over is
    // then given up and its job cancelled, and a page that went by then has its log.
    const auto saveLog = [&log] {
        TStringList done = log;
        done.Add("Printing done.");
        done.SaveToFile(PrintLogPath());
    };
    PrintSheetPage(
        printer,
        {dots, PrtPageDots(), printTabs,
         printer.Title().empty() ? SheetTitle(widthPosition, lengthPosition) : printer.Title()},
        [&log] { log.Add("Finished drawing a column to printer."); }, saveLog);
    Beside(printer.WhileWaiting()).Run(saveLog);
    // The page may have gone to the service: its log is written, and the user is told
    // that nobody can say whether it printed.
    if (!printer.LastUnsettled().empty())
        throw EPrinter(printer.LastUnsettled());
}
