#include "platform/core/stringlist.h"

#include "platform/core/errors.h"

#include <QDir>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t newFileMode = 0666; // the kernel takes the umask off, as for any new file
constexpr mode_t permissionBits = 07777;
constexpr int temporaryNameTries = 100;
constexpr std::size_t temporarySuffixLetters = 6;

// A read-only file stays read-only for every user, root included.
bool replaceable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) && (st.st_mode & anyWrite) != 0 && access(path.c_str(), W_OK) == 0;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool sameFile(int fd, const std::string& name) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A new file beside path, named path.XXXXXX; -1 when the folder takes none. It stays
// locked while it is open, which tells every other job that its writer still runs.
int createTemporary(const std::string& path, std::string& name) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int i = 0; i < temporaryNameTries; ++i) {
        name = path + ".";
        for (std::size_t c = 0; c < temporarySuffixLetters; ++c)
            name += letters[pick(random)];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd < 0 && errno != EEXIST)
            return fd;
        if (fd < 0)
            continue;
        // Another job's clean-up may have taken it for a leftover before the lock.
        if (flock(fd, LOCK_EX) == 0 && sameFile(fd, name))
            return fd;
        close(fd);
    }
    return -1;
}

// A new file that a job killed before its rename left beside path: path.XXXXXX.
bool leftover(const std::string& folder, const std::string& base, const dirent& entry) {
    const std::string name = entry.d_name;
    if (name.size() != base.size() + 1 + temporarySuffixLetters ||
        name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    struct stat st {};
    return lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == geteuid();
}

// Removes a leftover whose writer no longer runs: nobody holds its lock.
void removeIfUnlocked(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, name))
        unlink(name.c_str());
    close(fd);
}

void removeLeftovers(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir))
        if (leftover(folder, base, *entry))
            removeIfUnlocked(folder + "/" + entry->d_name);
    closedir(dir);
}

// Where no new file can be made beside it, a writable log is rewritten where it is.
void writeInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw EFCreateError(path);
    const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0 || !written)
        throw EWriteError();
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
    std::string bytes;
    for (const std::string& line : lines_)
        bytes += line + "\r\n";

    removeLeftovers(path);
    struct stat old {};
    const bool oldLog = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The earlier log's permissions where it is the user's own: never bits of a file that
    // another user planted in a folder they may write (a set-id 6777, say).
    const bool keepMode = oldLog && old.st_uid == geteuid();
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        if (!oldLog)
            throw EFCreateError(path);
        writeInPlace(path, bytes);
        return;
    }
    const bool written = (!keepMode || fchmod(fd, old.st_mode & permissionBits) == 0) &&
                         writeAll(fd, bytes) && fsync(fd) == 0;
    // The rename happens while the lock is held: once it is let go, another writer's
    // clean-up would take the new file for a leftover.
    const bool renamed = written && rename(temporary.c_str(), path.c_str()) == 0;
    if (!renamed)
        unlink(temporary.c_str());
    const bool closed = close(fd) == 0;
    if (!written || !closed)
        throw EWriteError();
    if (!renamed)
        throw EFCreateError(path);
}

namespace {

// The path without empty and "." parts, ".." taken back where it can be, no slash at
// the end: as QDir::cleanPath, but on the bytes the system gave, whatever their encoding.
std::string cleanPath(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != "." && !(part == ".." && absolute))
            parts.push_back(part);
        start = end + 1;
    }
    std::string clean = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        clean += (i > 0 ? "/" : "") + parts[i];
    return clean.empty() ? "." : clean;
}

} // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return cleanPath(home);
    // Without HOME the account's own home folder, as the password database names it.
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir && *account->pw_dir ? account->pw_dir
                                                          : QDir::homePath().toStdString();
}
