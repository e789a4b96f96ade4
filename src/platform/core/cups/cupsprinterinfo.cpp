#include "platform/core/cups/cupsprinterinfo.h"

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/jobrequest.h"
#include "platform/core/cups/papertable.h"
#include "platform/core/cups/ppdfile.h"
#include "platform/core/cups/ppdtext.h"
#include "platform/core/cups/temporaryqueue.h"
#include "platform/core/errors.h"

#include <QString>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include <cups/cups.h>
// The PPD is where a driver queue keeps its resolution and imageable area;
// libcups marks its interface deprecated without a replacement for those reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace cups_info {
namespace {

struct Dest {
    cups_dest_t* dest = nullptr;
    ~Dest() { cupsFreeDests(dest ? 1 : 0, dest); }
};

} // namespace

bool QueueListed(const std::string& queue) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t* response = cupsDoRequest(CupsConnection::Current(), request, "/");
    const bool listed = response && RequestSucceeded();
    ippDelete(response);
    return listed;
}

namespace {

std::string markedChoice(ppd_file_t* ppd, const char* option) {
    const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
    if (choice)
        return choice->choice;
    const std::string keyword = std::string("Default") + option;
    const ppd_attr_t* def = ppdFindAttr(ppd, keyword.c_str(), nullptr);
    return def && def->value ? def->value : "";
}

// A resolution that a description gives, as ints; one past their range fails as the
// impossible resolution that it is.
std::pair<int, int> resolutionOf(long long across, long long down) {
    constexpr long long largest = std::numeric_limits<int>::max();
    if (across > largest || down > largest || across < -largest || down < -largest)
        throw EPrinter("The printer reports an impossible resolution: " + std::to_string(across) +
                       " x " + std::to_string(down) + " dpi");
    return {int(across), int(down)};
}

// The resolution that the marked choices set the device to: a choice's name need not
// say it (Gutenprint's "361x360dpi" sets 720 x 360), and a driver may set it from
// another option (HP's print quality).
std::pair<int, int> markedResolution(ppd_file_t* ppd) {
    const auto codeOf = [ppd](const char* option) -> std::pair<int, int> {
        const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
        const char* at =
            choice && choice->code ? std::strstr(choice->code, "HWResolution") : nullptr;
        long long across = 0;
        long long down = 0;
        if (!at || std::sscanf(at, "HWResolution [ %lld %lld ]", &across, &down) != 2 ||
            across <= 0 || down <= 0)
            return {0, 0};
        return resolutionOf(across, down);
    };
    std::pair<int, int> found = codeOf("Resolution");
    if (found.first == 0)
        found = ParseResolution(markedChoice(ppd, "Resolution"));
    for (int i = 0; found.first == 0 && i < ppd->num_groups; ++i)
        for (int j = 0; found.first == 0 && j < ppd->groups[i].num_options; ++j)
            found = codeOf(ppd->groups[i].options[j].keyword);
    return found;
}

// The resolution that the scheduler reports for the queue (IPP printer-resolution-default).
std::pair<int, int> ippResolution(cups_dest_t* dest, cups_dinfo_t* info) {
    ipp_attribute_t* res =
        cupsFindDestDefault(CupsConnection::Current(), dest, info, "printer-resolution");
    if (!res)
        return {0, 0};
    ipp_res_t units{};
    int down = 0;
    int across = ippGetResolution(res, 0, &down, &units);
    if (units == IPP_RES_PER_CM) {
        across = int(std::lround(across * 2.54));
        down = int(std::lround(down * 2.54));
    }
    return {across, down};
}

// The orientation that the user chose, or else the one that the user's lpoptions or the
// queue's defaults give, as lp and the filters read them: landscape (lp's -o landscape,
// true unless it says no, off or false) before orientation-requested (4 and 5 are the
// two landscapes).
TPrinterOrientation orientationFor(const PrinterSettings& settings, cups_dest_t* dest) {
    if (settings.orientation)
        return *settings.orientation;
    if (const char* landscape = cupsGetOption("landscape", dest->num_options, dest->options)) {
        const QString value = QString::fromUtf8(landscape);
        const bool no = value.compare("no", Qt::CaseInsensitive) == 0 ||
                        value.compare("off", Qt::CaseInsensitive) == 0 ||
                        value.compare("false", Qt::CaseInsensitive) == 0;
        return no ? poPortrait : poLandscape;
    }
    const char* requested =
        cupsGetOption("orientation-requested", dest->num_options, dest->options);
    const std::string value = requested ? requested : "";
    return value == "4" || value == "5" ? poLandscape : poPortrait;
}

struct DestInfo {
    cups_dinfo_t* info = nullptr;
    DestInfo(cups_dest_t* dest) : info(cupsCopyDestInfo(CupsConnection::Current(), dest)) {}
    ~DestInfo() {
        if (info)
            cupsFreeDestInfo(info);
    }
};

// The filters turn a page a quarter clockwise only where the description says Plus90.
LandscapeTurn landscapeTurnOf(ppd_file_t* ppd) {
    const ppd_attr_t* turn = ppdFindAttr(ppd, "LandscapeOrientation", nullptr);
    return turn && turn->value && std::strcmp(turn->value, "Plus90") == 0 ? LandscapeTurn::Plus90
                                                                          : LandscapeTurn::Minus90;
}

// The names of the description's papers; "Custom" stands for the range of sizes a
// printer takes, and has none of its own.
std::vector<std::string> sizeNames(const ppd_file_t* ppd) {
    std::vector<std::string> names;
    for (int i = 0; i < ppd->num_sizes; ++i)
        if (ppd->sizes[i].width > 0 && ppd->sizes[i].length > 0)
            names.emplace_back(ppd->sizes[i].name);
    return names;
}

// The description's *ParamCustomPageSize ranges and *HWMargins (left, bottom, right, top).
CustomSizeRange customRange(const ppd_file_t& ppd) {
    const float* m = ppd.custom_margins;
    return {{ppd.custom_min[0], ppd.custom_min[1]},
            {ppd.custom_max[0], ppd.custom_max[1]},
            {m[0], m[3], m[2], m[1]}};
}

// The paper chosen, else the queue's default. A description's default may name no entry
// of its own, only variants of it (the scheduler's description of a driverless printer
// whose default has no margins says A4 and lists A4.Borderless): the service prints on
// that variant, and so the page is measured on it.
const ppd_size_t* paperFor(ppd_file_t* ppd, const PrinterSettings& settings, std::string& key) {
    key = settings.paperKey.empty() ? markedChoice(ppd, "PageSize") : settings.paperKey;
    const ppd_size_t* size = ppdPageSize(ppd, key.c_str());
    if (size || !settings.paperKey.empty())
        return size;
    key = PrintersPaper(sizeNames(ppd), key);
    return key.empty() ? nullptr : ppdPageSize(ppd, key.c_str());
}

std::unique_ptr<DeviceContext> fromPpd(const PpdFile& file, cups_dest_t* dest,
                                       const PrinterSettings& settings) {
    ppd_file_t* ppd = file.ppd;
    ppdMarkDefaults(ppd);
    cupsMarkOptions(ppd, dest->num_options, dest->options);
    std::string key;
    const ppd_size_t* size = paperFor(ppd, settings, key);
    if (!size)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    std::tie(dc->dpiX, dc->dpiY) = markedResolution(ppd);
    if (dc->dpiX == 0 && dc->dpiY == 0) {
        // A driver without a resolution option still prints at the one the scheduler reports.
        const DestInfo info(dest);
        if (info.info)
            std::tie(dc->dpiX, dc->dpiY) = ippResolution(dest, info.info);
    }
    Paper paper = ppd_text::ReadPaper(file.fd, key)
                      .value_or(Paper{key,
                                      {size->width, size->length},
                                      {size->left, size->length - size->top,
                                       size->width - size->right, size->bottom}});
    paper.landscapeTurn = landscapeTurnOf(ppd);
    SetPaper(*dc, paper, orientationFor(settings, dest));
    return dc;
}

// The sheet of a PWG media name ("iso_a4_210x297mm") with the margins that the queue
// reports for it, or that its media-col-default gives for its default paper.
bool ippPaper(cups_dest_t* dest, cups_dinfo_t* info, const std::string& name, Paper& paper) {
    cups_size_t size{};
    if (!cupsGetDestMediaByName(CupsConnection::Current(), dest, info, name.c_str(), 0, &size)) {
        const pwg_media_t* media = pwgMediaForPWG(name.c_str());
        if (!media)
            return false;
        size = {};
        size.width = media->width;
        size.length = media->length;
        if (ipp_attribute_t* col =
                cupsFindDestDefault(CupsConnection::Current(), dest, info, "media-col")) {
            ipp_t* values = ippGetCollection(col, 0);
            const auto margin = [values](const char* attr) {
                ipp_attribute_t* a = ippFindAttribute(values, attr, IPP_TAG_INTEGER);
                return a ? ippGetInteger(a, 0) : 0;
            };
            size.left = margin("media-left-margin");
            size.right = margin("media-right-margin");
            size.top = margin("media-top-margin");
            size.bottom = margin("media-bottom-margin");
        }
    }
    const LengthUnit unit = UnitOfPwgName(name);
    const auto side = [unit](int hundredths) { return PointsOfHundredthsMm(hundredths, unit); };
    const auto margin = [](int hundredths) {
        return PointsOfHundredthsMm(hundredths, LengthUnit::Millimetre);
    };
    paper = {name,
             {side(size.width), side(size.length)},
             {margin(size.left), margin(size.top), margin(size.right), margin(size.bottom)}};
    return true;
}

// A queue without a PPD (a driverless or raw one) answers in IPP attributes.
// A queue whose backend talks IPP, HTTP or SMB to its printer, or one that already knows
// its printer asks for credentials.
bool atNetworkPrinter(const cups_dest_t& dest) {
    const char* asks = cupsGetOption("auth-info-required", dest.num_options, dest.options);
    if (asks && std::strcmp(asks, "none") != 0)
        return true;
    const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options);
    if (!uri)
        return false;
    const std::string scheme(uri, std::strcspn(uri, ":"));
    return scheme == "ipp" || scheme == "ipps" || scheme == "http" || scheme == "https" ||
           scheme == "smb";
}

std::unique_ptr<DeviceContext> fromIpp(cups_dest_t* dest, const PrinterSettings& settings) {
    const DestInfo info(dest);
    if (!info.info)
        return nullptr;
    std::string name = settings.paperKey;
    if (name.empty()) {
        ipp_attribute_t* media =
            cupsFindDestDefault(CupsConnection::Current(), dest, info.info, "media");
        const char* text = media ? ippGetString(media, 0, nullptr) : nullptr;
        name = text ? text : "";
    }
    Paper paper;
    if (name.empty() || !ippPaper(dest, info.info, name, paper))
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    std::tie(dc->dpiX, dc->dpiY) = ippResolution(dest, info.info);
    dc->paperOption = "media";
    SetPaper(*dc, paper, orientationFor(settings, dest));
    return dc;
}

} // namespace

QueueEntry::QueueEntry(cups_dest_t* dest) : dest_(dest), name_(EntryName(*dest)) {}

QueueEntry::~QueueEntry() {
    cupsFreeDests(1, dest_);
}

std::string EntryName(const cups_dest_t& dest) {
    std::string name = dest.name;
    if (dest.instance)
        name += std::string("/") + dest.instance;
    return name;
}

std::string QueueName(const std::string& printer) {
    return printer.substr(0, printer.find('/'));
}

std::string PrinterUri(const std::string& queue) {
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                    ("/printers/" + queue).c_str());
    return uri;
}

std::unique_ptr<DeviceContext> ReadContext(const std::string& printer,
                                           const PrinterSettings& settings, const QueueEntry* named,
                                           const PpdDownload* kept) {
    CupsConnection connection(ReadLimitSeconds());
    const std::string queue = QueueName(printer);
    const std::size_t slash = printer.find('/');
    const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
    // The queue's own entry, not the whole list with its look-ups on the network. libcups
    // looks for a name that the service does not know on the network, on a connection
    // of its own without a time limit: the name is asked for only once it is known.
    const bool justNamed = named && named->Name() == printer;
    bool listed = justNamed || QueueListed(queue);
    connection.ThrowIfTimedOut();
    if (!listed) {
        ThrowIfRequestFailed();
        listed = instance.empty() && MakeTemporaryQueue(queue, connection.LimitSeconds()) &&
                 QueueListed(queue);
        connection.ThrowIfTimedOut();
        if (!listed)
            return nullptr;
    }
    Dest asked;
    if (!justNamed) {
        asked.dest = cupsGetNamedDest(CupsConnection::Current(), queue.c_str(),
                                      instance.empty() ? nullptr : instance.c_str());
        connection.ThrowIfTimedOut();
    }
    cups_dest_t* dest = justNamed ? named->Dest() : asked.dest;
    if (!dest)
        return nullptr;
    PpdFile ppd;
    std::unique_ptr<DeviceContext> dc = OpenPpd(queue, ppd, connection.LimitSeconds(), kept)
                                            ? fromPpd(ppd, dest, settings)
                                            : fromIpp(dest, settings);
    connection.ThrowIfTimedOut();
    // The queue is there, but neither a description nor the printer's attributes give a
    // paper: a temporary queue whose printer answered badly stays so, stopped.
    if (!dc)
        throw EPrinter(NoUsableDescription(queue));
    dc->printer = printer;
    dc->settings = settings;
    dc->atNetworkPrinter = atNetworkPrinter(*dest);
    return dc;
}

PaperChoices Papers(const std::string& printer, std::unique_ptr<PpdDownload>* keep) {
    CupsConnection connection(ReadLimitSeconds());
    const std::string queue = QueueName(printer);
    PaperChoices papers;
    std::vector<std::string>& names = papers.names;
    if (keep)
        keep->reset();
    PpdFile ppd;
    bool opened = OpenPpd(queue, ppd, connection.LimitSeconds());
    if (!opened && !QueueListed(queue) && MakeTemporaryQueue(queue, connection.LimitSeconds()))
        opened = OpenPpd(queue, ppd, connection.LimitSeconds());
    if (opened) {
        names = sizeNames(ppd.ppd);
        if (ppd.ppd->variable_sizes) {
            names.emplace_back(PrintBackend::customSizes);
            papers.custom = customRange(*ppd.ppd);
        }
        if (keep) {
            *keep = std::make_unique<PpdDownload>(queue, ppd.fd);
            ppd.borrowed = true;
        }
        return papers;
    }
    connection.ThrowIfTimedOut();
    const Dest named{cupsGetNamedDest(CupsConnection::Current(), queue.c_str(), nullptr)};
    if (!named.dest)
        return papers;
    const DestInfo info(named.dest);
    ipp_attribute_t* media =
        info.info ? cupsFindDestSupported(CupsConnection::Current(), named.dest, info.info, "media")
                  : nullptr;
    // The custom_min_ and custom_max_ entries are the bounds of a range, not papers.
    for (int i = 0; media && i < ippGetCount(media); ++i)
        if (const char* name = ippGetString(media, i, nullptr);
            name && std::strncmp(name, "custom_", 7) != 0)
            names.emplace_back(name);
    connection.ThrowIfTimedOut();
    return papers;
}

std::pair<int, int> ParseResolution(const std::string& text) {
    long long across = 0;
    long long down = 0;
    char unit[8] = "";
    if (std::sscanf(text.c_str(), "%lldx%lld%7s", &across, &down, unit) == 3 &&
        std::string(unit) == "dpi")
        return resolutionOf(across, down);
    if (std::sscanf(text.c_str(), "%lld%7s", &across, unit) == 2 && std::string(unit) == "dpi")
        return resolutionOf(across, across);
    return {0, 0};
}

} // namespace cups_info

#pragma GCC diagnostic pop
