/*
 * Walks a path link by link, holding the folder of the last name open, so that the name's status
 * and link text are read relative to that descriptor and not by path again. Each pass of Resolve
 * builds one entry and returns it, throws, or puts the link's target in place of the path and goes
 * round again. An entry owns its descriptors until it is moved from or its kernel-opened one is
 * taken.
 */
#include "platform/core/folderentry.h"

#include "platform/core/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int maxLinks = 40; // the kernel's own bound on the links of one lookup

[[noreturn]] void fail(const std::string& path, int reason) {
    errno = reason;
    throw EFCreateError(path);
}

bool shared(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool othersIn(const struct stat& folder, const struct stat& entry) {
    return shared(folder) && entry.st_uid != geteuid() && entry.st_uid != folder.st_uid;
}

// By text alone: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string linkTarget(int folder, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlinkat(folder, name.c_str(), target.data(), target.size());
    // readlinkat cuts a long target without an error, so a full buffer counts as a failure.
    if (n < 0 || std::size_t(n) >= target.size())
        return {};
    target.resize(std::size_t(n));
    return target;
}

// "pipe:[4021]", "socket:[77]", "anon_inode:[eventfd]": no path, only the kernel's.
bool kernelOnly(const std::string& target) {
    // In "pipe:[4021]" open is 4 and inside 6; the first ']' from there is at 10, the last of 11
    // characters, so it matches.
    const std::size_t open = target.find(":[");
    if (open == 0 || open == std::string::npos || target.back() != ']')
        return false;
    const bool named = std::all_of(target.begin(), target.begin() + std::ptrdiff_t(open),
                                   [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    const std::size_t inside = open + 2;
    return named && target.find(']', inside) == target.size() - 1;
}

} // namespace

FolderEntry::FolderEntry(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}

// The source is left with -1 in both descriptors, so each is closed once.
FolderEntry::FolderEntry(FolderEntry&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), name_(std::move(other.name_)),
      exists_(other.exists_), status_(other.status_), folderStatus_(other.folderStatus_),
      kernelOpened_(std::exchange(other.kernelOpened_, -1)) {}

FolderEntry::~FolderEntry() {
    if (folder_ >= 0)
        close(folder_);
    if (kernelOpened_ >= 0)
        close(kernelOpened_);
}

bool FolderEntry::OthersInSharedFolder() const {
    return exists_ && othersIn(folderStatus_, status_);
}

int FolderEntry::TakeKernelOpened() {
    return std::exchange(kernelOpened_, -1);
}

FolderEntry FolderEntry::Resolve(const std::string& path) {
    std::string current = path;
    // Pass 0 looks at the path itself, so 40 links can be followed; a 41st ends in ELOOP.
    for (int links = 0; links <= maxLinks; ++links) {
        const std::size_t slash = current.rfind('/');
        const std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            fail(path, EISDIR);
        const int folder = open(folderOf(current).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            throw EFCreateError(path);
        // From here the entry owns the descriptor, and every throw below closes it.
        FolderEntry entry(folder, name);
        if (fstat(folder, &entry.folderStatus_) != 0)
            throw EFCreateError(path);
        if (fstatat(folder, name.c_str(), &entry.status_, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing name is a result, not a failure: exists_ stays false and the folder is
            // open for creating it.
            if (errno != ENOENT)
                throw EFCreateError(path);
            return entry;
        }
        entry.exists_ = true;
        if (!S_ISLNK(entry.status_.st_mode))
            return entry;
        // Nobody else can take a link that the user or the folder's owner made out of a
        // sticky folder: following it by its text reaches what it names now.
        if (othersIn(entry.folderStatus_, entry.status_))
            fail(path, EACCES);
        const std::string target = linkTarget(folder, name);
        if (target.empty())
            throw EFCreateError(path);
        if (kernelOnly(target)) {
            // Opened through the link itself, since its text names no path. With O_NONBLOCK a pipe
            // without a reader fails at once instead of waiting.
            entry.kernelOpened_ =
                openat(folder, name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (entry.kernelOpened_ < 0)
                throw EFCreateError(path);
            return entry;
        }
        if (target[0] == '/') {
            current = target;
        } else {
            // A relative target counts from the link's own folder: "/a/b" to "../c" becomes
            // "/a/../c".
            current = folderOf(current);
            current += "/" + target;
        }
    }
    fail(path, ELOOP);
}
