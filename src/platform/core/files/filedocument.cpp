#include "platform/core/files/filedocument.h"

#include "platform/core/errors.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the kernel would follow the link at path (fs.protected_symlinks): a link in a
// sticky folder that anyone may write to is followed only by its owner, or where the
// folder's owner owns it too. QSaveFile resolves links itself, where the kernel's rule
// never applies.
bool linkFollowable(const std::string& path) {
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat parent {};
    if (stat(folder.c_str(), &parent) != 0)
        return false;
    const bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == parent.st_uid;
}

// A device, a FIFO or a socket (also through a link, /dev/stdout say) is written as it
// is, as cp writes it: replacing it with a regular file would remove the node.
bool writtenInPlace(const std::string& path) {
    struct stat target {};
    return stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
}

} // namespace

FileDocument::FileDocument(const std::string& path) {
    if (path == standardOutput) {
        // Its descriptor, not stdio's stream: stdio's buffer keeps a failed write's error
        // from the flush.
        auto out = std::make_unique<QFile>();
        if (!out->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            throw EFCreateError(path);
        file_ = std::move(out);
        return;
    }
    if (!linkFollowable(path)) {
        errno = EACCES; // as the kernel refuses to follow such a link
        throw EFCreateError(path);
    }
    if (writtenInPlace(path)) {
        auto node = std::make_unique<QFile>(QString::fromStdString(path));
        if (!node->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw EFCreateError(path);
        file_ = std::move(node);
        return;
    }
    auto file = std::make_unique<QSaveFile>(QString::fromStdString(path));
    // A file that may be written but not replaced (its folder takes no new file) is
    // written in place, as before.
    file->setDirectWriteFallback(true);
    if (!file->open(QIODevice::WriteOnly))
        throw EFCreateError(path);
    file_ = std::move(file);
}

void FileDocument::Abandon() {
    if (auto* file = qobject_cast<QSaveFile*>(file_.get()))
        file->cancelWriting();
}

void FileDocument::Write(const QByteArray& bytes) {
    if (file_->write(bytes) != bytes.size())
        throw EWriteError();
}

void FileDocument::Close() {
    // QSaveFile's commit renames the file over the earlier one even when the write of its
    // buffer's last bytes fails (a full disk): a small page never leaves that buffer
    // before the commit, so the flush is checked first.
    const bool flushed = file_->flush();
    auto* file = qobject_cast<QSaveFile*>(file_.get());
    if (!file) {
        if (!flushed)
            throw EWriteError();
        return;
    }
    if (!flushed) {
        file->cancelWriting();
        throw EWriteError();
    }
    if (!file->commit())
        throw EWriteError();
}
