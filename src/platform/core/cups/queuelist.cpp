/*
 * Builds the list of print destinations: the queues that the service reports, each followed by its
 * instances as queue/instance. QueueNames asks the service first, so a failed request throws
 * before any lpoptions file is read; InstancesIn then parses the text of each file, and
 * instancesOf picks the entries for one queue. Instances of a queue that the service does not
 * report are left out.
 */
#include "platform/core/cups/queuelist.h"

#include "platform/core/cups/cupsconnection.h"
#include "platform/core/cups/jobrequest.h"
#include "platform/core/errors.h"

#include <QStringList>
#include <cctype>
#include <cstdlib>
#include <cups/cups.h>
#include <fstream>
#include <sstream>

namespace cups_info {
namespace {

using Instance = std::pair<std::string, std::string>;

bool isSpace(char c) {
    // isspace is defined only for EOF and the values of unsigned char; where char is signed, a
    // byte of a UTF-8 letter would be negative.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Works a byte at a time, so a letter of several UTF-8 bytes is not folded here, unlike in the Qt
// comparisons of instance names.
std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The lpoptions files that libcups reads, the system's before the user's.
std::vector<std::string> lpoptionsFiles() {
    // CUPS_SERVERROOT replaces /etc/cups when set; without HOME only the system's file is listed.
    const char* serverRoot = std::getenv("CUPS_SERVERROOT");
    std::vector<std::string> files{std::string(serverRoot ? serverRoot : "/etc/cups") +
                                   "/lpoptions"};
    if (const char* home = std::getenv("HOME"))
        files.push_back(std::string(home) + "/.cups/lpoptions");
    return files;
}

// A file that is missing or cannot be opened reads as empty text, so it simply names no instances.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> serverQueues(const CupsConnection& connection) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    const IppAnswer answer{cupsDoRequest(CupsConnection::Current(), request, "/")};
    // Checked before the other failures, so that a timeout is reported as one and not as a general
    // request error.
    connection.ThrowIfTimedOut();
    // libcups words a failure of its own to read an answer by whatever errno holds then.
    if (!answer.ipp && cupsLastError() == IPP_STATUS_ERROR_INTERNAL)
        throw EOSError(int(IPP_STATUS_ERROR_INTERNAL), NoAnswerText());
    ThrowIfRequestFailed();
    std::vector<std::string> queues;
    // The answer is one flat run of attributes over all its groups, with a printer-name for each
    // queue. The separators between groups have no name, so ippGetName is tested for null before a
    // std::string is made of it.
    for (ipp_attribute_t* a = ippFirstAttribute(answer.ipp); a; a = ippNextAttribute(answer.ipp))
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER && ippGetValueTag(a) == IPP_TAG_NAME &&
            ippGetName(a) && std::string(ippGetName(a)) == "printer-name" &&
            ippGetString(a, 0, nullptr))
            queues.emplace_back(ippGetString(a, 0, nullptr));
    return queues;
}

bool sameName(const std::string& a, const std::string& b) {
    return lowered(a) == lowered(b);
}

// The instances that the lpoptions files give queue, each once, by name with letter case
// aside.
QStringList instancesOf(const std::string& queue, const std::vector<Instance>& named) {
    QStringList instances;
    for (const auto& [of, instance] : named) {
        const QString name = QString::fromStdString(instance);
        // Of "Draft" and "draft" the spelling met first stays, which is the system file's, as that
        // file is read first.
        if (sameName(of, queue) && !instances.contains(name, Qt::CaseInsensitive))
            instances << name;
    }
    instances.sort(Qt::CaseInsensitive);
    return instances;
}

// The instances that lpoptions text names ("Dest queue/instance ..." and "Default
// queue/instance ..." lines), as {queue, instance}, in the order of the text.
std::vector<Instance> InstancesIn(const std::string& lpoptions) {
    std::vector<Instance> instances;
    std::istringstream lines(lpoptions);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        // For "  Dest lp/draft sides=one", start is 2 and the blank is at 6, which gives "dest". A
        // line with no blank after the keyword makes find_first_of return npos, and substr then
        // stops at the end of the line.
        const std::string keyword =
            lowered(line.substr(start, line.find_first_of(" \t", start) - start));
        if (keyword != "dest" && keyword != "default")
            continue;
        // Lowering keeps the length, so the keyword's size still leads to the character after it
        // in line.
        std::size_t at = start + keyword.size();
        while (at < line.size() && isSpace(line[at]))
            ++at;
        std::size_t end = at;
        while (end < line.size() && !isSpace(line[end]))
            ++end;
        const std::string name = line.substr(at, end - at);
        const std::size_t slash = name.find('/');
        // Both parts must be non-empty: "lp", "/draft" and "lp/" name no instance. The split is at
        // the first slash, so "lp/a/b" gives {"lp", "a/b"}.
        if (slash != std::string::npos && slash > 0 && slash + 1 < name.size())
            instances.emplace_back(name.substr(0, slash), name.substr(slash + 1));
    }
    return instances;
}

} // namespace

// The service lists its queues by name already, letter case aside.
std::vector<std::string> QueueNames(const CupsConnection& connection) {
    const std::vector<std::string> queues = serverQueues(connection);
    std::vector<Instance> named;
    for (const std::string& file : lpoptionsFiles())
        for (Instance& instance : InstancesIn(fileText(file)))
            named.push_back(std::move(instance));
    std::vector<std::string> names;
    // Queues "lp" and "office" with an instance "draft" of lp give "lp", "lp/draft", "office". The
    // queue's spelling is the service's, even where an lpoptions file writes it in other case.
    for (const std::string& queue : queues) {
        names.push_back(queue);
        for (const QString& instance : instancesOf(queue, named))
            names.push_back(queue + "/" + instance.toStdString());
    }
    return names;
}

} // namespace cups_info
