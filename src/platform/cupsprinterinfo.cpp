/*
 * Turns what CUPS knows about a queue into a DeviceContext. ReadContext checks that the queue
 * answers, looks up its destination with the user's saved options, and then reads paper and
 * resolution from the PPD if there is one, or from IPP attributes if not. Both ways build the page
 * through PageLayoutFor, in points, and SetPrintableDots comes last because it needs the finished
 * layout and resolutions.
 */
#include "cupsprinterinfo.h"

#include <QString>
#include <cstdio>
#include <unistd.h>

#include <cups/cups.h>
// The PPD is where a driver queue keeps its resolution and imageable area;
// libcups marks its interface deprecated without a replacement for those reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace cups_info {
namespace {

// IPP media sizes come in hundredths of a millimetre, about 35.28 to the point: an A4 width of
// 21000 becomes 595.3 points.
constexpr double hundredthsMmPerPoint = 2540.0 / 72;

// Owns the parsed PPD and the file it was read from, and releases both. Hand it on by reference,
// since a copy would release them twice.
struct PpdFile {
    std::string path;
    ppd_file_t* ppd = nullptr;
    ~PpdFile() {
        if (ppd)
            ppdClose(ppd);
        if (!path.empty())
            unlink(path.c_str());
    }
};

struct Dest {
    cups_dest_t* dest = nullptr;
    ~Dest() {
        if (dest)
            cupsFreeDests(1, dest);
    }
};

bool openPpd(const std::string& queue, PpdFile& file) {
    // The empty path and zero time make cupsGetPPD3 fetch the PPD into a temporary file and put
    // its name in path.
    char path[1024] = "";
    time_t modified = 0;
    if (cupsGetPPD3(CUPS_HTTP_DEFAULT, queue.c_str(), &modified, path, sizeof path) !=
        HTTP_STATUS_OK)
        return false;
    // Stored before the parse, so that the file is removed even when ppdOpenFile fails.
    file.path = path;
    file.ppd = ppdOpenFile(path);
    return file.ppd != nullptr;
}

std::string markedChoice(ppd_file_t* ppd, const char* option) {
    const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
    if (choice)
        return choice->choice;
    // A PPD may state a default without offering the option as a choice, as with
    // DefaultResolution. With neither, the result is empty, which ParseResolution turns into {0,
    // 0}.
    const std::string keyword = std::string("Default") + option;
    const ppd_attr_t* def = ppdFindAttr(ppd, keyword.c_str(), nullptr);
    return def && def->value ? def->value : "";
}

std::unique_ptr<DeviceContext> fromPpd(ppd_file_t* ppd, const cups_dest_t* dest,
                                       const PrinterSettings& settings) {
    // The defaults go first and the saved options over them; the other way round the defaults
    // would wipe out the user's choices.
    ppdMarkDefaults(ppd);
    if (dest)
        cupsMarkOptions(ppd, dest->num_options, dest->options);
    const std::string paper =
        settings.paperKey.empty() ? markedChoice(ppd, "PageSize") : settings.paperKey;
    const ppd_size_t* size = ppdPageSize(ppd, paper.c_str());
    if (!size)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    const auto [dpiX, dpiY] = ParseResolution(markedChoice(ppd, "Resolution"));
    dc->dpiX = dpiX;
    dc->dpiY = dpiY;
    // A PPD gives the imageable area as coordinates from the sheet's lower left corner. Letter,
    // 612 x 792, with left 18, bottom 36, right 594 and top 756 has margins of 18 left, 792 - 756
    // = 36 top, 612 - 594 = 18 right and 36 bottom.
    const QMarginsF margins(size->left, size->length - size->top, size->width - size->right,
                            size->bottom);
    dc->layout = PageLayoutFor(paper, size->width, size->length, margins, settings.orientation);
    return dc;
}

// A queue without a PPD (a driverless one) answers in IPP attributes.
std::unique_ptr<DeviceContext> fromIpp(cups_dest_t* dest, const PrinterSettings& settings) {
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return nullptr;
    cups_size_t size{};
    const bool found = settings.paperKey.empty()
                           ? cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)
                           : cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info,
                                                    settings.paperKey.c_str(), 0, &size);
    auto dc = std::make_unique<DeviceContext>();
    if (ipp_attribute_t* res =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        ipp_res_t units{};
        dc->dpiX = ippGetResolution(res, 0, &dc->dpiY, &units);
        // Dots per centimetre become dots per inch, rounded: 118 gives 299.72 and so 300.
        if (units == IPP_RES_PER_CM) {
            dc->dpiX = int(dc->dpiX * 2.54 + 0.5);
            dc->dpiY = int(dc->dpiY * 2.54 + 0.5);
        }
    }
    // The resolution attribute belongs to info, so it has to be read before this. Freeing ahead of
    // the test for the paper covers both ways out.
    cupsFreeDestInfo(info);
    if (!found)
        return nullptr;
    const auto pts = [](int hundredthsMm) { return hundredthsMm / hundredthsMmPerPoint; };
    const QMarginsF margins(pts(size.left), pts(size.top), pts(size.right), pts(size.bottom));
    dc->layout =
        PageLayoutFor(size.media, pts(size.width), pts(size.length), margins, settings.orientation);
    return dc;
}

} // namespace

std::string QueueName(const std::string& printer) {
    // "office/duplex" gives "office". Without a slash, find returns npos and the whole name is
    // kept.
    return printer.substr(0, printer.find('/'));
}

std::string PrinterUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.c_str());
    return uri;
}

bool QueueAnswers(const std::string& printer) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(QueueName(printer)).c_str());
    // One attribute is enough to learn whether the queue exists, and keeps the answer small.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const bool answers = response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE;
    ippDelete(response);
    return answers;
}

std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings) {
    if (!QueueAnswers(printer))
        return nullptr;
    const std::string queue = QueueName(printer);
    const std::size_t slash = printer.find('/');
    const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
    Dest dest{cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(),
                               instance.empty() ? nullptr : instance.c_str())};
    if (!dest.dest)
        return nullptr;
    PpdFile ppd;
    std::unique_ptr<DeviceContext> dc =
        openPpd(queue, ppd) ? fromPpd(ppd.ppd, dest.dest, settings) : fromIpp(dest.dest, settings);
    if (!dc)
        return nullptr;
    dc->printer = printer;
    dc->settings = settings;
    SetPrintableDots(*dc);
    return dc;
}

std::pair<int, int> ParseResolution(const std::string& text) {
    int across = 0;
    int down = 0;
    char unit[8] = "";
    // "600x300dpi" fills all three fields. "300dpi" stops at the missing x after one field and is
    // read by the second pattern, which uses 300 both ways. The width of 7 leaves room for the
    // terminating zero in unit.
    if (std::sscanf(text.c_str(), "%dx%d%7s", &across, &down, unit) == 3 &&
        std::string(unit) == "dpi")
        return {across, down};
    if (std::sscanf(text.c_str(), "%d%7s", &across, unit) == 2 && std::string(unit) == "dpi")
        return {across, across};
    return {0, 0};
}

QPageLayout PageLayoutFor(const std::string& paperKey, double widthPoints, double heightPoints,
                          const QMarginsF& portraitMarginsPoints, TPrinterOrientation orientation) {
    const QPageSize paper(QSizeF(widthPoints, heightPoints), QPageSize::Point,
                          QString::fromStdString(paperKey), QPageSize::FuzzyMatch);
    const QMarginsF& m = portraitMarginsPoints;
    // Landscape turns the sheet a quarter counter-clockwise: its top is the portrait's right.
    const QMarginsF margins =
        orientation == poLandscape ? QMarginsF(m.top(), m.right(), m.bottom(), m.left()) : m;
    // The paper stays portrait, as QPageLayout swaps its sides itself; only the margins are turned
    // by hand. Portrait margins of left 10, top 20, right 30, bottom 40 become left 20, top 30,
    // right 40, bottom 10.
    return QPageLayout(paper,
                       orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Point, QMarginsF());
}

void SetPrintableDots(DeviceContext& dc) {
    // Each direction uses its own resolution. A printable area of 576 x 720 points, 8 x 10 inches,
    // at 600x300 dpi gives 4800 dots across and 3000 down; an unknown resolution gives 0.
    dc.horzResDots = dc.dpiX > 0 ? dc.layout.paintRectPixels(dc.dpiX).width() : 0;
    dc.vertResDots = dc.dpiY > 0 ? dc.layout.paintRectPixels(dc.dpiY).height() : 0;
}

} // namespace cups_info

#pragma GCC diagnostic pop
