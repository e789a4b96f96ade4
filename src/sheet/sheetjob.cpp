#include "sheetjob.h"

#include "geometry.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/errors.h"
#include "platform/core/files/filebackend.h"
#include "platform/core/files/filedocument.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/printer.h"
#include "printjob.h"
#include "prt.h"
#include "terminaltext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace {

constexpr int previewDpi = 150;
constexpr int printDpi = 300;

std::string sizeText(std::int16_t position) {
    return ThousandthsText(PositionToThousandths(position));
}

std::string cookiesText(int count) {
    return std::to_string(count) + (count == 1 ? " cookie" : " cookies");
}

// A file's paper: the one asked for, else the system's.
Paper paperOf(const std::string& name) {
    if (name.empty())
        return SystemPaper();
    if (const std::optional<Paper> known = PaperNamed(name)) {
        if (!PossibleSize(known->sizePoints))
            throw UsageError("--paper " + name + ": larger than any paper (10 m a side at most)");
        return *known;
    }
    throw UsageError("--paper " + name +
                     ": not a paper size the print system knows (for instance a4, letter or "
                     "Custom.8x10in)");
}

// A printer that only DNS-SD announces can answer the list's short browse too late on a
// busy machine: a name not listed is looked for in a few fresh lists before it is refused.
std::string systemReason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// The only files that printing writes are the log's: a failure to write one after the
// page has gone to the service is the log's alone.
void throwIfPrinted(const TPrinter& printer, const std::string& why) {
    if (!printer.LastJob().empty())
        throw PrintedWithoutLog(why, printer.LastJob());
}

void selectPrinter(TPrinter& printer, const std::string& name) {
    constexpr int listReads = 4;
    for (int read = 0; read < listReads; ++read) {
        if (read > 0)
            printer.Refresh();
        if (printer.Choose(name))
            return;
    }
    throw Exception("There is no printer " + name);
}

// A length in points as the unit of a size by its measures gives it: 8.5 for 612 in in.
std::string inUnit(double points, const QString& unit) {
    const std::map<QString, double> pointsPer{{"in", PointsOf(1, LengthUnit::Inch)},
                                              {"ft", PointsOf(12, LengthUnit::Inch)},
                                              {"mm", PointsOf(1, LengthUnit::Millimetre)},
                                              {"cm", PointsOf(10, LengthUnit::Millimetre)},
                                              {"m", PointsOf(1000, LengthUnit::Millimetre)},
                                              {"pt", 1},
                                              {"", 1}};
    const auto found = pointsPer.find(unit);
    const double value = points / (found == pointsPer.end() ? 1 : found->second);
    constexpr double hundredths = 100;
    return QString::number(std::round(value * hundredths) / hundredths, 'g', 10).toStdString();
}

// A size by its measures within what the printer takes: no narrower, shorter, wider or
// longer than its range, and larger than its margins. What is refused is the user's
// choice, with the range in the unit it was given in.
void checkCustomSize(const std::string& wanted, const QString& unit,
                     const std::optional<CustomSizeRange>& range) {
    const std::optional<Paper> paper = PaperNamed(wanted);
    if (!paper)
        throw UsageError("--paper " + wanted +
                         ": not a size by its measures (for instance "
                         "Custom.8x10in or Custom.210x297mm)");
    if (!range)
        return;
    // The range's floats and the size's conversion to points may differ in their last digit.
    constexpr double slackPoints = 1e-3;
    const QSizeF& size = paper->sizePoints;
    const QSizeF& low = range->minPoints;
    const QSizeF& high = range->maxPoints;
    const std::string shown = unit.isEmpty() ? " points" : " " + unit.toStdString();
    if (size.width() < low.width() - slackPoints || size.height() < low.height() - slackPoints ||
        size.width() > high.width() + slackPoints || size.height() > high.height() + slackPoints)
        throw UsageError("--paper " + wanted + ": this printer takes custom sizes from " +
                         inUnit(low.width(), unit) + " x " + inUnit(low.height(), unit) + " to " +
                         inUnit(high.width(), unit) + " x " + inUnit(high.height(), unit) + shown);
    const QMarginsF& m = range->marginsPoints;
    const double across = m.left() + m.right();
    const double down = m.top() + m.bottom();
    if (size.width() <= across || size.height() <= down)
        throw UsageError("--paper " + wanted + ": leaves nothing to print on within this " +
                         "printer's margins, which take " + inUnit(across, unit) + " x " +
                         inUnit(down, unit) + shown + " of every sheet");
}

// The printer's own name of the paper asked for, by any of the print system's names for
// it ("a4" and iso_a4_210x297mm are the queue's "A4", or its "A4.Borderless" where it
// has no other); a paper the printer lacks is refused with those it has.
std::string queuePaper(TPrinter& printer, const std::string& wanted) {
    const PaperChoices choices = printer.Papers();
    const std::vector<std::string>& papers = choices.names;
    // A size by its measures, where the printer takes such sizes: Custom.8x10in.
    static const QRegularExpression measured(
        R"(^custom\.(\d+(\.\d+)?x\d+(\.\d+)?(in|ft|cm|mm|m|pt)?)$)",
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch custom = measured.match(QString::fromStdString(wanted));
    if (custom.hasMatch() && std::find(papers.begin(), papers.end(),
                                       std::string(PrintBackend::customSizes)) != papers.end()) {
        std::string key = "Custom." + custom.captured(1).toLower().toStdString();
        checkCustomSize(key, custom.captured(4).toLower(), choices.custom);
        return key;
    }
    if (std::string own = PrintersPaper(papers, wanted); !own.empty())
        return own;
    std::string list;
    for (const std::string& paper : papers)
        list += (list.empty() ? "" : ", ") + paper;
    throw UsageError("--paper " + wanted + ": the printer has " +
                     (list.empty() ? std::string("no papers of its own to choose") : list));
}

} // namespace

std::vector<std::string> PrinterList() {
    TPrinter& printer = Printer();
    // The default's index first: finding it reads the list, which is then kept. The other
    // way round the list is read twice, each time with a browse of the network.
    int current = -1;
    try {
        current = printer.PrinterIndex();
    } catch (const EPrinter&) {
        // No default printer: none is marked.
    }
    std::vector<std::string> lines = printer.Printers();
    for (std::string& line : lines)
        line = TerminalText(line);
    if (current >= 0)
        lines[std::size_t(current)] += " (default)";
    return lines;
}

std::vector<std::string> PaperList(const std::string& name) {
    TPrinter& printer = Printer();
    if (!name.empty())
        selectPrinter(printer, name);
    std::vector<std::string> papers = printer.Papers().names;
    if (papers.empty())
        throw Exception("The printer " + TerminalText(printer.CurrentName()) +
                        " names no papers to choose from");
    for (std::string& paper : papers)
        paper = TerminalText(paper);
    return papers;
}

namespace {

// The printer chosen and set up as options ask, its metrics read.
void setUpPrinter(TPrinter& printer, const SheetOptions& options) {
    if (!options.printer.empty())
        selectPrinter(printer, options.printer);
    PrinterSettings settings = printer.Settings();
    settings.copies = options.copies;
    settings.jobOptions = options.printerOptions;
    if (!options.paper.empty())
        settings.paperKey = queuePaper(printer, options.paper);
    if (options.orientation)
        settings.orientation = options.orientation;
    printer.SetSettings(settings);
    printer.SetTitle(options.title);
    printer.Canvas().Pen().SetColor(options.colour);
    ReadPrinterMetrics();
}

// The file printer for options.output, set up as options ask, its metrics read; gives the
// file's full path ("-" for standard output).
std::string setUpFile(const SheetOptions& options) {
    const QString suffix =
        options.format.empty()
            ? QFileInfo(QString::fromStdString(options.output)).suffix().toLower()
            : QString::fromStdString(options.format);
    const bool png = suffix == "png";
    FileBackend::DocumentMaker make = suffix == "pdf"   ? OpenPdfFile
                                      : suffix == "svg" ? OpenSvgFile
                                      : png             ? OpenPngFile
                                                        : nullptr;
    if (!make)
        throw UsageError("--output " + options.output + ": not a .pdf, .svg or .png file");
    const int dpi = options.dpi > 0 ? options.dpi : png ? previewDpi : printDpi;
    std::string path =
        options.output == standardOutput
            ? options.output
            : QFileInfo(QString::fromStdString(options.output)).absoluteFilePath().toStdString();
    TPrinter& printer = Printer();
    printer.UseFile(std::make_unique<FileBackend>(suffix.toUpper().toStdString(), path,
                                                  paperOf(options.paper), dpi, make));
    printer.Canvas().Pen().SetColor(options.colour);
    if (options.orientation) {
        PrinterSettings settings;
        settings.orientation = options.orientation;
        printer.SetSettings(settings);
    }
    ReadPrinterMetrics();
    return path;
}

std::string countsText(const CookieCountTexts& counts) {
    return cookiesText(counts.acrossCount * counts.downCount) + " (" +
           std::to_string(counts.acrossCount) + " across, " + std::to_string(counts.downCount) +
           " down)";
}

} // namespace

std::string PrintSheet(const SheetOptions& options) {
    TPrinter& printer = Printer();
    // The counts and the job read the printer a moment apart: once is enough.
    const TPrinter::OneReading reading(printer);
    setUpPrinter(printer, options);
    CreateTagKinds();
    // The counts as the window shows them after reading the metrics.
    const CookieExtents dots = CookieDots(options.widthPosition, options.lengthPosition);
    const CookieCountTexts counts = CookieCounts(dots.W, dots.L);
    try {
        PrintCookieSheet(options.widthPosition, options.lengthPosition, counts.across, counts.down,
                         sizeText(options.widthPosition), sizeText(options.lengthPosition), 0,
                         options.printTabs);
    } catch (const EFCreateError& failure) {
        throwIfPrinted(printer, failure.Message() + systemReason(failure.SystemError()));
        throw;
    } catch (const EWriteError& failure) {
        throwIfPrinted(printer, failure.Message() + systemReason(failure.SystemError()));
        throw;
    }
    // The job's name as lp gives it, for cancel and lpstat.
    return "Printed " + countsText(counts) + " on " + TerminalText(PrtName) + "; the log is " +
           TerminalText(PrintLogPath()) + "\nrequest id is " + TerminalText(printer.LastJob());
}

std::string WriteSheet(const SheetOptions& options) {
    const std::string path = setUpFile(options);
    const CookieExtents dots = CookieDots(options.widthPosition, options.lengthPosition);
    const CookieCountTexts counts = CookieCounts(dots.W, dots.L);
    PrintSheetPage(Printer(), {dots, PrtPageDots(), options.printTabs,
                               SheetTitle(options.widthPosition, options.lengthPosition)});
    return "Wrote " + countsText(counts) + " to " +
           (path == standardOutput ? std::string("standard output") : TerminalText(path));
}

std::vector<std::string> SheetCounts(const SheetOptions& options) {
    std::optional<TPrinter::OneReading> reading;
    if (options.output.empty()) {
        reading.emplace(Printer());
        setUpPrinter(Printer(), options);
    } else {
        setUpFile(options);
    }
    const CookieExtents dots = CookieDots(options.widthPosition, options.lengthPosition);
    const CookieCountTexts counts = CookieCounts(dots.W, dots.L);
    return {"printer=" + TerminalText(PrtName),
            "area=" + std::to_string(PrtPageWidth) + "x" + std::to_string(PrtPageHeight),
            "dpi=" + std::to_string(PrtDpiX) + "x" + std::to_string(PrtDpiY),
            "across=" + std::to_string(counts.acrossCount),
            "down=" + std::to_string(counts.downCount),
            "width-dots=" + std::to_string(dots.W),
            "length-dots=" + std::to_string(dots.L)};
}
