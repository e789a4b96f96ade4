#pragma once

#include <string>
#include <vector>

// Lines of 8-bit text that are saved as a file with CR LF after every line.
class TStringList {
public:
    void Add(const std::string& line) { lines_.push_back(line); }
    int Count() const { return int(lines_.size()); }
    const std::string& operator[](int index) const;
    // Replaces path as one step: the lines go to a new file beside it, which is
    // flushed to disk and then renamed over it, so that a failed write leaves the
    // old file whole. The file keeps the old one's permissions. A folder that takes
    // no new file still lets a writable old file be rewritten in place. New files that
    // an earlier save left behind when it was killed are removed first. Fails with EFCreateError
    // when path cannot be replaced (a folder, a read-only file, a folder that takes no new file)
    // and with EWriteError when the lines cannot all be written.
    void SaveToFile(const std::string& path) const;

private:
    std::vector<std::string> lines_;
};

// The user's home folder, where the program keeps its one file: HOME, or where HOME
// is unset or empty, the account's home folder.
std::string HomeFolder();
