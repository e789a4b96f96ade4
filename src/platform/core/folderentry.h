#pragma once

#include <string>
#include <sys/stat.h>

// A name in a folder, with the folder opened once: what is looked at, opened, made and
// renamed there is that entry, whatever another user does to the path meanwhile.
class FolderEntry {
public:
    // The entry that path names, following links as the kernel would for this user
    // (fs.protected_symlinks): a link in a sticky folder that anyone may write to only
    // where the user or the folder's owner owns it. Throws EFCreateError, with the
    // system's reason, where the entry cannot be reached.
    static FolderEntry Resolve(const std::string& path);

    FolderEntry(FolderEntry&& other) noexcept;
    FolderEntry& operator=(FolderEntry&&) = delete;
    FolderEntry(const FolderEntry&) = delete;
    FolderEntry& operator=(const FolderEntry&) = delete;
    ~FolderEntry();

    int Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    // What the name is (not following a link), as it was when it was resolved.
    bool Exists() const { return exists_; }
    const struct stat& Status() const { return status_; }
    // What another user put in a shared sticky folder, that the kernel opens for this
    // user only where the folder's owner owns it (fs.protected_regular, protected_fifos).
    bool OthersInSharedFolder() const;
    // Where the path ends in a link that only the kernel can follow (a pipe or a socket
    // of /proc/self/fd, as /dev/stdout is): that open for writing, to take; else -1.
    int TakeKernelOpened();

private:
    FolderEntry(int folder, std::string name);

    int folder_;
    std::string name_;
    bool exists_ = false;
    struct stat status_ {};
    struct stat folderStatus_ {};
    int kernelOpened_ = -1;
};
