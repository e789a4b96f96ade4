// lanternfold-sheet: the window's sheet of fortune-cookie templates from the command
// line, printed through the print service or written to a PDF, SVG or PNG file.
#include "arguments.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/errorbox.h"
#include "platform/core/errors.h"
#include "platform/core/files/pagefiles.h"
#include "platform/core/processpolicy.h"
#include "progressline.h"
#include "sheetjob.h"
#include "terminaltext.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <unistd.h>

namespace {

// The sheet went to the printer, its log did not get written (see the manual page).
constexpr int printedWithoutLogStatus = 3;
constexpr int usageStatus = 2;

// status, unless what went to standard output could not all be written (a full disk,
// a closed pipe): then 1, with the reason.
int written(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: write error: %s\n", ProgramName, std::strerror(errno));
    return 1;
}

void printLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
}

// What was asked for, done; its status where all went well.
int run(const Request& request) {
    if (!request.help.empty()) {
        std::fputs(request.help.c_str(), stdout);
        return written(0);
    }
    if (request.version) {
        std::printf("%s %s\n", ProgramName, LANTERNFOLD_VERSION);
        return written(0);
    }
    const SheetOptions& options = request.options;
    if (options.listPrinters || options.dryRun || options.listPapers) {
        printLines(options.listPrinters     ? PrinterList()
                   : options.dryRun         ? SheetCounts(options)
                   : options.output.empty() ? PaperList(options.printer)
                                            : StandardPapers());
        return written(0);
    }
    // Long work on a file (a PNG at a fine resolution) says how far it has got.
    std::unique_ptr<ProgressLine> progress;
    if (!options.output.empty() && isatty(STDERR_FILENO)) {
        progress =
            std::make_unique<ProgressLine>(stderr, "writing " + TerminalText(options.output));
        SetPngProgress([&progress](int done, int total) { progress->Update(done, total); });
    }
    const std::string done = options.output.empty() ? PrintSheet(options) : WriteSheet(options);
    progress.reset();
    // Where the sheet itself went to standard output, what was done is said beside it.
    if (!options.quiet)
        std::fprintf(options.output == "-" ? stderr : stdout, "%s\n", done.c_str());
    return written(0);
}

void say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, TerminalText(text).c_str());
}

std::string withReason(const std::string& message, int systemError) {
    return systemError != 0 ? message + ": " + std::strerror(systemError) : message;
}

// The one place where a failure becomes its message, in one line, and the status.
int reported(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const PrintedWithoutLog& printed) {
        // As lp says it, for the scripts that read it; then why the log is missing.
        std::printf("request id is %s\n", TerminalText(printed.Job()).c_str());
        say("the sheet was printed, but its log could not be written: " +
            ErrorBoxText(printed.what()));
        return written(printedWithoutLogStatus);
    } catch (const UsageError& bad) {
        // Then where to look, as GNU tools say it.
        say(bad.what());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", ProgramName);
        return usageStatus;
    } catch (const EFCreateError& failure) {
        // The window keeps the message alone; a command line says why as well.
        say(ErrorBoxText(withReason(failure.Message(), failure.SystemError())));
    } catch (const EWriteError& failure) {
        say(ErrorBoxText(withReason(failure.Message(), failure.SystemError())));
    } catch (const EOSError& unreachable) {
        // The window keeps the platform's code line; a command says it plainly.
        say(ErrorBoxText(unreachable.Description()));
    } catch (const std::exception& other) {
        // The window's text, on one line.
        std::string text = ErrorBoxText(other.what());
        std::replace(text.begin(), text.end(), '\n', ' ');
        say(text);
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    SetProcessPolicy();
    UseCupsPrinting();
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProgramName);
    QCoreApplication::setApplicationVersion(LANTERNFOLD_VERSION);
    try {
        return run(ParseArguments(argc, argv));
    } catch (...) {
        return reported(std::current_exception());
    }
}
