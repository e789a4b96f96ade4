#pragma once

#include "platform/core/printbackend.h"

#include <QByteArray>
#include <QIODevice>
#include <memory>
#include <string>

class FolderEntry;

// The file name that stands for standard output.
inline constexpr char standardOutput[] = "-";

// A page that goes to a file, opened at once so that a file that cannot be created
// fails before anything is drawn. It is written beside the file and takes the file's
// place only once it is whole: a page thrown away or a failed write leaves an earlier
// file as it was, and no part of the new one. Standard output takes it as it comes.
class FileDocument : public PrintDocument {
public:
    ~FileDocument() override;
    FileDocument(const FileDocument&) = delete;
    FileDocument& operator=(const FileDocument&) = delete;
    void Abandon() override;

protected:
    // Throws EFCreateError when the file cannot be created.
    explicit FileDocument(const std::string& path);
    QIODevice& File() { return *file_; }
    // Throws EWriteError unless every byte was taken.
    void Write(const QByteArray& bytes);
    // Throws EWriteError when not all of the file could be written, its last bytes
    // included: the file then keeps no part of the page and an earlier one stays.
    void Close();

private:
    const std::string path_;
    std::unique_ptr<QIODevice> file_;
    // Where the new file is to take the old one's place: the folder, and the new file's
    // name there once it has one.
    std::unique_ptr<FolderEntry> entry_;
    std::string temporary_;
};
