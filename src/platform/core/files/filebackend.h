#pragma once

#include "platform/core/paper.h"
#include "platform/core/printbackend.h"

#include <QFile>
#include <QPageSize>
#include <QSaveFile>
#include <functional>

// A printer that writes its page to a file instead of a print service: the whole
// sheet printable, at one resolution on both axes. Its one list entry names the file
// ("PDF: /home/user/sheet.pdf").
class FileBackend : public PrintBackend {
public:
    // Opens the document for the file; throws EFCreateError when it cannot be created.
    using DocumentMaker =
        std::function<std::unique_ptr<PrintDocument>(const DeviceContext&, const std::string&)>;

    FileBackend(std::string kind, std::string path, const QPageSize& paper, int dpi,
                DocumentMaker make);

    Destinations Enumerate() override;
    std::unique_ptr<DeviceContext> CreateContext(const std::string& printer,
                                                 const PrinterSettings& settings) override;
    std::unique_ptr<DeviceContext> Recheck(std::unique_ptr<DeviceContext> dc) override;
    std::unique_ptr<PrintDocument> BeginDocument(const DeviceContext& dc,
                                                 const std::string& title) override;

    const std::string& Entry() const { return entry_; }

private:
    std::string entry_;
    std::string path_;
    Paper paper_;
    int dpi_;
    DocumentMaker make_;
};

// The file name that stands for standard output.
inline constexpr char standardOutput[] = "-";

// A page that goes to a file, opened at once so that a file that cannot be created
// fails before anything is drawn. It is written beside the file and takes the file's
// place only once it is whole: a page thrown away or a failed write leaves an earlier
// file as it was, and no part of the new one. Standard output takes it as it comes.
class FileDocument : public PrintDocument {
public:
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
    std::unique_ptr<QFileDevice> file_;
};

// The page as a vector PDF file.
std::unique_ptr<PrintDocument> OpenPdfFile(const DeviceContext& dc, const std::string& path);
