/*
 * Turns the command line into a Request that holds a call for help, a call for the version, or the
 * options of a sheet. ParseArguments declares the options, lets Qt split the words, and then has
 * the options read group by group: the sheet, the output, the printing, and last the paper and the
 * listings. Each group checks its values and the combinations that exclude each other, and throws
 * UsageError at the first mistake, so no half-read Request reaches the caller. The output is read
 * before the printing, whose checks depend on it.
 */
#include "arguments.h"

#include "colourtext.h"
#include "commandline.h"
#include "platform/core/cups/cupsdocument.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <unistd.h>

namespace {

// The upper bound that the help text of --dpi states too; the two change together.
constexpr int maxDpi = 9600;
constexpr int maxCopies = 999;

// Reads the value of an option as a whole number within low and high, both included. Text that is
// no number, or an empty value, fails like one out of range: --copies 1000 is refused with
// "--copies 1000: a whole number from 1 to 999 is needed".
int number(const QCommandLineParser& parser, const QString& name, int low, int high) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        throw UsageError(QString("--%1 %2: a whole number from %3 to %4 is needed")
                             .arg(name, parser.value(name))
                             .arg(low)
                             .arg(high)
                             .toStdString());
    return value;
}

// The sheet itself: its size, tabs, colour and orientation.
void readSheet(const QCommandLineParser& parser, const std::string& point, SheetOptions& options) {
    // An option that was not given leaves the default of SheetOptions in place, here and for the
    // length, colour and orientation below.
    if (parser.isSet("width"))
        options.widthPosition = SixteenthsOf("--width", parser.value("width").toStdString(), point);
    if (parser.isSet("length"))
        options.lengthPosition =
            SixteenthsOf("--length", parser.value("length").toStdString(), point);
    options.printTabs = !parser.isSet("no-tabs");
    if (parser.isSet("color")) {
        const std::string text = parser.value("color").toStdString();
        const std::optional<TColor> colour = ColourOf(text);
        if (!colour)
            throw UsageError("--color " + text + ": not a colour name or #RRGGBB");
        options.colour = *colour;
    }
    // Checked before either is stored; otherwise portrait, read last, would quietly win over
    // landscape.
    if (parser.isSet("landscape") && parser.isSet("portrait"))
        throw UsageError("--landscape and --portrait: choose one");
    if (parser.isSet("landscape"))
        options.orientation = poLandscape;
    if (parser.isSet("portrait"))
        options.orientation = poPortrait;
}

// Where the sheet goes to: a file, and its kind and resolution.
void readOutput(const QCommandLineParser& parser, SheetOptions& options) {
    // Empty when --output was not given, which from here on means printing. An --output given with
    // an empty value is refused next, so that it cannot pass for a print job.
    options.output = parser.value("output").toStdString();
    if (parser.isSet("output") && options.output.empty())
        throw UsageError("--output: a file name is needed");
    // lp's habit: -o name=value is a printer option there.
    if (options.output.find('=') != std::string::npos &&
        !QFileInfo(parser.value("output")).suffix().contains(QRegularExpression("^(pdf|svg|png)$")))
        throw UsageError("--output " + options.output +
                         ": a file to write; a printer option is --option " + options.output);
    // Lower case, so that PDF and pdf are the same kind. Past the next check, an empty format can
    // only mean that --format was not given.
    options.format = parser.value("format").toLower().toStdString();
    if (parser.isSet("format") && options.format != "pdf" && options.format != "svg" &&
        options.format != "png")
        throw UsageError("--format " + parser.value("format").toStdString() +
                         ": pdf, svg or png is needed");
    if (parser.isSet("format") && options.output.empty())
        throw UsageError("--format is for --output");
    // With a file name the kind can come from its extension; "-" has none, so the format must have
    // been said.
    if (options.output == "-" && options.format.empty())
        throw UsageError("--output -: standard output has no extension; say --format pdf, svg "
                         "or png");
    // The sheet's bytes would fill the user's screen; a pipe or a redirection to a file passes
    // this test.
    if (options.output == "-" && isatty(STDOUT_FILENO))
        throw UsageError("--output -: standard output is a terminal; send it to a file or a "
                         "program");
    if (parser.isSet("dpi"))
        options.dpi = number(parser, "dpi", 1, maxDpi);
    // The range was checked first, so --dpi 0 without --output is answered with the range and not
    // with this message.
    if (options.output.empty() && parser.isSet("dpi"))
        throw UsageError("--dpi is for --output: a printer has its own");
}

// The printer and what its job is given: copies, a title, options for the queue.
void readPrinting(const QCommandLineParser& parser, SheetOptions& options) {
    options.printer = parser.value("printer").toStdString();
    if (parser.isSet("copies"))
        options.copies = number(parser, "copies", 1, maxCopies);
    // Asks isSet and not the stored values: --copies 1 equals the default, yet is refused beside
    // --output all the same.
    if (!options.output.empty() && (parser.isSet("printer") || parser.isSet("copies")))
        throw UsageError("--output writes a file: --printer and --copies are for printing");
    if (!options.output.empty() && (parser.isSet("option") || parser.isSet("title")))
        throw UsageError("--output writes a file: --option and --title are for printing");
    options.title = parser.value("title").toStdString();
    std::vector<std::string> given;
    // Takes every --option in the order given; value() would return only the last of them.
    for (const QString& option : parser.values("option"))
        given.push_back(option.toStdString());
    options.printerOptions = PrinterOptionsOf(given, SheetSetJobOptions());
}

// Builds the options from a parser that has already parsed. Words that belong to no option are
// refused first, so a forgotten dash is reported rather than ignored.
SheetOptions optionsOf(const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty())
        throw UsageError("unexpected argument " +
                         parser.positionalArguments().first().toStdString());
    SheetOptions options;
    // Numbers as the user's locale writes them, beside ".".
    const std::string point = QLocale::system().decimalPoint().toStdString();
    // readPrinting tests options.output, so readOutput has to run before it; swapped, --copies
    // beside --output would go unnoticed.
    readSheet(parser, point, options);
    readOutput(parser, options);
    readPrinting(parser, options);
    // Kept as typed when it is a name. Only a size that starts with "custom.", in any case,
    // carries numbers in which the locale's decimal separator may stand.
    options.paper = parser.value("paper").toStdString();
    if (parser.value("paper").startsWith("custom.", Qt::CaseInsensitive))
        options.paper = WithDecimalPoint(options.paper, point);
    options.listPrinters = parser.isSet("list-printers");
    options.listPapers = parser.isSet("list-papers");
    options.dryRun = parser.isSet("dry-run");
    // Each flag counts as 0 or 1, so a sum of 2 or 3 means that more than one was given.
    if (int(options.listPrinters) + int(options.listPapers) + int(options.dryRun) > 1)
        throw UsageError("--list-printers, --list-papers and --dry-run: choose one");
    options.quiet = parser.isSet("quiet");
    return options;
}

// Qt reads the arguments as UTF-8 and puts U+FFFD where they are not: a file name so
// changed would be another file. Where value came from such an argument, it is refused
// with the name as it was given.
void refuseChangedName(int argc, char** argv, const QString& option, const QString& value) {
    // The value may stand in a word of its own or after "--output="; the prefix is cut off so that
    // both are compared alike.
    const QByteArray prefix = "--" + option.toLatin1() + "=";
    for (int i = 1; i < argc; ++i) {
        QByteArray given = argv[i];
        if (given.startsWith(prefix))
            given = given.mid(prefix.size());
        // The word is the one that value came from if it decodes to the same text, and it was
        // changed if encoding that text again gives other bytes. A byte FF decodes to U+FFFD,
        // which encodes as EF BF BD, so the name is refused; a name that really holds U+FFFD comes
        // back unchanged and passes.
        if (QString::fromLocal8Bit(given) == value && value.toLocal8Bit() != given)
            throw UsageError("--" + option.toStdString() + " " + given.toStdString() +
                             ": a file name must be UTF-8");
    }
}

// The sheet's own options: the cookie and the pen.
QList<QCommandLineOption> sheetOptions() {
    // An option with a value name as its last entry takes a value; one without, such as no-tabs,
    // is a plain switch. The readers look options up by the long names here, so a renamed option
    // must be renamed there too.
    return {
        {{"w", "width"},
         "The cookie's width, .5 to 8 inches in sixteenths (default 3), with a point or "
         "the locale's decimal separator.",
         "inches"},
        {{"l", "length"},
         "The cookie's length, .5 to 8 inches in sixteenths (default 3).",
         "inches"},
        {"no-tabs", "Print no corner tabs."},
        {{"color", "colour"},
         "The pen colour: a colour name or #RRGGBB (default black).",
         "colour"},
    };
}

// Where the sheet goes, and what the command says.
QList<QCommandLineOption> printingOptions() {
    return {
        {{"d", "P", "printer"}, "The printer (default: the print service's default).", "name"},
        {{"n", "copies"}, "How many copies to print (default 1).", "n"},
        {{"t", "title"},
         "The job's name at the print service (default: Lanternfold sheet (W x L in)).",
         "name"},
        {{"O", "option"},
         "A printer option for the job, as lp's -o takes it (ColorModel=RGB); again for "
         "more. Those that the sheet sets itself are refused.",
         "name=value"},
        {"list-printers", "List the print service's printers, the default marked."},
        {"list-papers", "List the papers that --paper takes: the printer's (of --printer, "
                        "or of the default), or with --output a file's."},
        {"dry-run", "Print nothing: say what the sheet would be, as name=value lines for "
                    "scripts (printer, area, dpi, across, down, width-dots, length-dots)."},
        {{"q", "quiet"}, "Say nothing where all went well; failures are still said."},
    };
}

// The file instead of the printer, and the paper and orientation of either.
QList<QCommandLineOption> fileAndPaperOptions() {
    return {
        {{"o", "output"},
         "Write the sheet to a .pdf, .svg or .png file instead of printing.",
         "file"},
        {"format",
         "The kind of file for --output: pdf, svg or png (default: the file's extension; "
         "needed for -, standard output).",
         "kind"},
        {"paper",
         "The paper: for printing one of the printer's own, by any of its names (a4, "
         "iso_a4_210x297mm) or by its measures within the printer's range (default: its "
         "default); for --output a4, letter or any paper of the print system's media "
         "table, also by its measures, Custom.8x10in (default: the system's, else the "
         "locale's).",
         "size"},
        {"landscape", "Turn the sheet a quarter, to landscape (default: the printer's own "
                      "orientation; portrait for --output)."},
        {"portrait", "Print the sheet upright, whatever the printer's own orientation."},
        {"dpi",
         "Dots per inch for --output, 1 to 9600 (default 300; 150 for a PNG). A PNG is drawn "
         "in bands: any size takes under 64 MiB of memory, but time grows with its pixels "
         "(A3 at 1200 dpi, 8 s).",
         "n"},
    };
}

// Adds the command's options to parser, and gives them, help and version too.
QList<QCommandLineOption> addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "Prints a sheet of fortune-cookie templates, as Lanternfold's window does, or "
        "writes it to a PDF, SVG or PNG file.");
    // Help and version of the command's own: Qt's would add its developer options to
    // --help-all, and speak in another voice.
    QCommandLineOption helpAll("help-all");
    // Still parsed and answered like --help, but not listed in the help text.
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    QList<QCommandLineOption> options{
        {{"h", "help"}, "Show this help and end."},
        helpAll,
        {{"v", "version"}, "Show the version and end."},
    };
    options << sheetOptions() << printingOptions() << fileAndPaperOptions();
    parser.addOptions(options);
    // The parser does not hand back what was added to it, and ParseArguments needs the list to
    // expand abbreviations.
    return options;
}

} // namespace

// Needs a living QCoreApplication, from which the decoded arguments come; argc and argv supply the
// same words as raw bytes, for the check of the file name.
Request ParseArguments(int argc, char* argv[]) {
    QCommandLineParser parser;
    const QList<QCommandLineOption> declared = addOptions(parser);
    // parse() reports a mistake to its caller, where process() would print it and end the program
    // itself.
    if (!parser.parse(WithAbbreviationsExpanded(QCoreApplication::arguments(), declared)))
        throw UsageError(parser.errorText().toStdString());
    Request request;
    // Help, then version, is answered before any value is checked: --help --dpi 0 shows the help.
    // An unknown option has already failed above.
    if (parser.isSet("help") || parser.isSet("help-all")) {
        request.help = HelpText(parser, ProgramName).toStdString();
        return request;
    }
    if (parser.isSet("version")) {
        request.version = true;
        return request;
    }
    // Comes before the options are read, so a name that decoding changed is reported ahead of any
    // other mistake in the values.
    refuseChangedName(argc, argv, "output", parser.value("output"));
    request.options = optionsOf(parser);
    return request;
}
