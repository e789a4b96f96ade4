#include "platform/core/cups/ppdtext.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ppd_text {
namespace {

// The numbers inside the quoted value of a main keyword's line for option key:
// *Keyword key/Translation: "n n ...", with or without the translation.
std::vector<double> valueOf(const std::string& line, const std::string& keyword,
                            const std::string& key) {
    const std::string head = "*" + keyword + " " + key;
    if (line.compare(0, head.size(), head) != 0 || line.size() <= head.size())
        return {};
    const char next = line[head.size()];
    if (next != '/' && next != ':')
        return {};
    const std::size_t open = line.find('"', head.size());
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    std::vector<double> numbers;
    const char* at = line.data() + open + 1;
    const char* end = line.data() + close;
    while (at < end) {
        if (*at == ' ' || *at == '\t') {
            ++at;
            continue;
        }
        const char* const start = at;
        while (at < end && *at != ' ' && *at != '\t')
            ++at;
        // Qt's reading, not std::from_chars: the window has Qt's in memory already, and
        // the C++ library's would cost it 64 KiB more for these few numbers.
        bool read = false;
        const double value = QByteArray::fromRawData(start, int(at - start)).toDouble(&read);
        if (!read)
            return {};
        numbers.push_back(value);
    }
    return numbers;
}

// getline's buffer, which it grows as lines need.
struct LineBuffer {
    char* data = nullptr;
    std::size_t capacity = 0;
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    ~LineBuffer() { std::free(data); }
};

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The PPD from its start, through stdio: a C++ stream would set up the whole of the C++
// library's locale machinery, a quarter of a MiB of the window's memory, for these few
// lines. The descriptor stays the caller's.
File openFromStart(int fd) {
    if (lseek(fd, 0, SEEK_SET) != 0)
        return {nullptr, std::fclose};
    const int own = dup(fd);
    File file(own < 0 ? nullptr : fdopen(own, "r"), std::fclose);
    if (!file && own >= 0)
        close(own);
    return file;
}

} // namespace

std::optional<Shape> Measure(int fd) {
    const File file = openFromStart(fd);
    if (!file)
        return std::nullopt;
    const auto startsWith = [](const char* line, ssize_t length, std::string_view start) {
        return std::size_t(length) > start.size() && std::string_view(line, start.size()) == start;
    };
    Shape shape;
    LineBuffer buffer;
    for (ssize_t length; (length = getline(&buffer.data, &buffer.capacity, file.get())) >= 0;) {
        const char* line = buffer.data;
        if (length < 2 || line[0] != '*' || line[1] == '%')
            continue;
        ++shape.entries;
        shape.pageSizes += startsWith(line, length, "*PageSize ");
        shape.options +=
            startsWith(line, length, "*OpenUI ") || startsWith(line, length, "*JCLOpenUI ");
    }
    return shape;
}

std::optional<Paper> ReadPaper(int fd, const std::string& key) {
    const File file = openFromStart(fd);
    if (!file)
        return std::nullopt;
    std::vector<double> dimension;
    std::vector<double> area;
    LineBuffer buffer;
    for (ssize_t length; (dimension.empty() || area.empty()) &&
                         (length = getline(&buffer.data, &buffer.capacity, file.get())) >= 0;) {
        std::string line(buffer.data, std::size_t(length));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (dimension.empty())
            dimension = valueOf(line, "PaperDimension", key);
        if (area.empty())
            area = valueOf(line, "ImageableArea", key);
    }
    if (dimension.size() != 2 || area.size() != 4)
        return std::nullopt;
    // The imageable area is lower-left and upper-right corners, from the bottom edge.
    const double width = dimension[0];
    const double length = dimension[1];
    return Paper{key, {width, length}, {area[0], length - area[3], width - area[2], area[1]}};
}

} // namespace ppd_text
