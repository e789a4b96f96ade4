#include "platform/core/files/filedocument.h"

#include "platform/core/errors.h"
#include "platform/core/folderentry.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <unistd.h>

namespace {

constexpr mode_t newFileMode = 0666; // the kernel takes the umask off, as for any new file
constexpr mode_t permissionBits = 07777;
// A FIFO's reader or a device that takes nothing for this long has stopped.
constexpr int stalledWriteLimitMs = 60000;
constexpr int temporaryNameTries = 100;

} // namespace

// A descriptor written to at the pace it takes, each wait for room bounded: a FIFO whose
// reader stops, or a device that does, fails the write instead of holding the program.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : fd_(fd) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~DescriptorDevice() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DescriptorDevice(const DescriptorDevice&) = delete;
    DescriptorDevice& operator=(const DescriptorDevice&) = delete;
    int Descriptor() const { return fd_; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, std::size_t(size - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            pollfd room{fd_, POLLOUT, 0};
            if (n < 0 && errno == EAGAIN && poll(&room, 1, stalledWriteLimitMs) > 0 &&
                (room.revents & POLLOUT) != 0)
                continue;
            return -1;
        }
        return done;
    }

private:
    int fd_;
};

namespace {

// A new file in the folder that no other name reaches until it is put in place: one
// without a name where the file system makes them, else one of an unguessable name.
int newFileIn(int folder, std::string& name) {
    const int unnamed = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, newFileMode);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT))
        return unnamed;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int i = 0; i < temporaryNameTries; ++i) {
        name = ".lanternfold-";
        for (int c = 0; c < 12; ++c)
            name += letters[pick(random)];
        const int fd = openat(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, newFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// A name for an unnamed file in the folder, as rename needs one.
bool nameUnnamed(int fd, int folder, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::random_device random;
    for (int i = 0; i < temporaryNameTries; ++i) {
        name = ".lanternfold-" + std::to_string(random()) + std::to_string(random());
        if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Standard output by its descriptor, not stdio's stream: stdio's buffer keeps a failed
// write's error from the flush.
std::unique_ptr<QIODevice> standardOutputDevice(const std::string& path) {
    auto out = std::make_unique<QFile>();
    if (!out->open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw EFCreateError(path);
    return out;
}

// What is there already and may not be replaced by a file: a folder, or another user's
// entry in a folder that others may write to.
void refuseToReplace(const FolderEntry& entry, const std::string& path) {
    if (S_ISDIR(entry.Status().st_mode)) {
        errno = EISDIR;
        throw EFCreateError(path);
    }
    if (entry.OthersInSharedFolder()) {
        errno = EACCES; // as the kernel refuses to open it
        throw EFCreateError(path);
    }
}

// A device, a FIFO or a socket is written as it is, as cp writes it: replacing it with a
// regular file would remove the node. A FIFO without a reader fails at once.
int openNode(const FolderEntry& entry, const std::string& path) {
    const struct stat& old = entry.Status();
    const int fd = openat(entry.Folder(), entry.Name().c_str(),
                          O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0 || opened.st_ino != old.st_ino ||
        opened.st_dev != old.st_dev) {
        const int reason = fd < 0 ? errno : EAGAIN;
        if (fd >= 0)
            ::close(fd);
        errno = reason;
        throw EFCreateError(path);
    }
    return fd;
}

} // namespace

FileDocument::FileDocument(const std::string& path) : path_(path) {
    if (path == standardOutput) {
        file_ = standardOutputDevice(path);
        return;
    }
    auto entry = std::make_unique<FolderEntry>(FolderEntry::Resolve(path));
    if (const int opened = entry->TakeKernelOpened(); opened >= 0) {
        file_ = std::make_unique<DescriptorDevice>(opened);
        return;
    }
    const struct stat& old = entry->Status();
    if (entry->Exists()) {
        refuseToReplace(*entry, path);
        if (!S_ISREG(old.st_mode)) {
            file_ = std::make_unique<DescriptorDevice>(openNode(*entry, path));
            return;
        }
    }
    int fd = newFileIn(entry->Folder(), temporary_);
    if (fd < 0 && entry->Exists() && (errno == EACCES || errno == EROFS)) {
        // A file that may be written but not replaced (its folder takes no new file) is
        // written where it is.
        fd = openat(entry->Folder(), entry->Name().c_str(),
                    O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            throw EFCreateError(path);
        file_ = std::make_unique<DescriptorDevice>(fd);
        return;
    }
    if (fd < 0)
        throw EFCreateError(path);
    // The earlier file's permissions where it is the user's own; never another user's.
    if (entry->Exists() && old.st_uid == geteuid())
        fchmod(fd, old.st_mode & permissionBits);
    file_ = std::make_unique<DescriptorDevice>(fd);
    entry_ = std::move(entry);
}

FileDocument::~FileDocument() {
    if (entry_ && !temporary_.empty())
        unlinkat(entry_->Folder(), temporary_.c_str(), 0);
}

void FileDocument::Abandon() {
    if (entry_ && !temporary_.empty())
        unlinkat(entry_->Folder(), temporary_.c_str(), 0);
    temporary_.clear();
    entry_.reset();
}

void FileDocument::Write(const QByteArray& bytes) {
    if (file_->write(bytes) != bytes.size())
        throw EWriteError();
}

void FileDocument::Close() {
    auto* device = dynamic_cast<DescriptorDevice*>(file_.get());
    if (!device) {
        if (!static_cast<QFile*>(file_.get())->flush())
            throw EWriteError();
        return;
    }
    if (!entry_)
        return;
    // The new file takes the old one's place only once all of it is on the disk.
    if (fsync(device->Descriptor()) != 0) {
        Abandon();
        throw EWriteError();
    }
    if ((temporary_.empty() && !nameUnnamed(device->Descriptor(), entry_->Folder(), temporary_)) ||
        renameat(entry_->Folder(), temporary_.c_str(), entry_->Folder(), entry_->Name().c_str()) !=
            0) {
        // A sticky folder refuses to have another user's entry replaced.
        const int reason = errno;
        Abandon();
        errno = reason;
        throw EFCreateError(path_);
    }
    temporary_.clear();
    entry_.reset();
}
