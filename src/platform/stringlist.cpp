/*
 * Keeps lines in memory and saves them by writing a temporary file and renaming it over the
 * target, so a reader finds either the old content or the new.
 */
#include "stringlist.h"

#include "errors.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t newFileMode = 0666; // less the umask, as for any new file

// A read-only file stays read-only for every user, root included.
bool replaceable(const std::string& path) {
    struct stat st {};
    // A path that does not exist yet may be created; other stat failures count as not replaceable.
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & anyWrite) != 0 && access(path.c_str(), W_OK) == 0;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes or be interrupted by a signal, so the loop carries
        // on from done.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

mode_t currentUmask() {
    // The umask can be read only by setting it, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

const std::string& TStringList::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return lines_[std::size_t(index)];
}

void TStringList::SaveToFile(const std::string& path) const {
    if (!replaceable(path))
        throw EFCreateError(path);
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        throw EFCreateError(path);

    std::string bytes;
    for (const std::string& line : lines_)
        bytes += line + "\r\n";
    // mkstemp makes the file private to its owner; a umask of 022 turns this into 0644. The flush
    // must come before the rename.
    const bool written =
        fchmod(fd, newFileMode & ~currentUmask()) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    // close stands first so that it also runs after a failed write.
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        throw EWriteError();
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        throw EFCreateError(path);
    }
}

std::string HomeFolder() {
    return QDir::homePath().toStdString();
}
