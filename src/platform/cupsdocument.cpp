/*
 * Prints one page in two stages. Open makes a temporary PDF file and points a QPrinter at it; once
 * the page has been painted and the painter has ended, Finish sends that file to the CUPS
 * scheduler. Finish creates the job first and streams the bytes after it, so a later failure or
 * abort meets a job that already exists.
 */
#include "cupsdocument.h"

#include "cupsprinterinfo.h"
#include "errors.h"

#include <QDir>
#include <cups/cups.h>

namespace {

constexpr qint64 chunkBytes = 64 * 1024;

[[noreturn]] void refused() {
    throw EPrinter(std::string("The print service did not take the document: ") +
                   cupsLastErrorString());
}

// Create-Job asked of the scheduler itself, so that a refusal carries its own words.
int createJob(const std::string& queue, const std::string& title, int optionCount,
              cups_option_t* options) {
    // Returns 0 when the request is refused or unanswered, which Finish turns into an EPrinter.
    // cupsDoRequest frees the request, so only the response is deleted here.
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 cups_info::PrinterUri(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    cupsEncodeOptions2(request, optionCount, options, IPP_TAG_JOB);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int job = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            job = ippGetInteger(id, 0);
    }
    ippDelete(response);
    return job;
}

} // namespace

std::unique_ptr<CupsDocument> CupsDocument::Open(const DeviceContext& dc,
                                                 const std::string& title) {
    std::unique_ptr<CupsDocument> doc(new CupsDocument(dc, title));
    if (!doc->pdf_.open())
        return nullptr;
    // QTemporaryFile has a name only once it has been opened. Closing it keeps the file on disk
    // until the document is destroyed.
    doc->pdf_.close();
    doc->printer_.setOutputFileName(doc->pdf_.fileName());
    return doc;
}

CupsDocument::CupsDocument(const DeviceContext& dc, const std::string& title)
    : dc_(dc), title_(title), pdf_(QDir::tempPath() + "/lanternfold-XXXXXX.pdf") {
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(dc.dpiX);
    printer_.setPageLayout(dc.layout);
    printer_.setFullPage(false);
    printer_.setDocName(QString::fromStdString(title));
    printer_.setCreator("Lanternfold");
}

QTransform CupsDocument::DotToDevice() const {
    // At 600x300 dpi the PDF has 600 dots per inch both ways, so rows are stretched by 600 / 300 =
    // 2 and row 300 lands on 600, one inch down. A dpiY of 0 gives no scaling instead of a
    // division by zero.
    if (dc_.dpiY <= 0 || dc_.dpiY == dc_.dpiX)
        return {};
    return QTransform::fromScale(1, double(dc_.dpiX) / dc_.dpiY);
}

void CupsDocument::Finish(const std::function<bool()>& keepGoing) {
    // QPrinter wrote the page when the painter ended, which has happened by now.
    QFile page(pdf_.fileName());
    if (!page.open(QIODevice::ReadOnly))
        throw EPrinter("The page could not be read back: " + page.errorString().toStdString());

    // Asked before the job exists, so an abort here leaves nothing to cancel.
    if (!keepGoing())
        throw EPrinter("Printing aborted");
    const std::string queue = cups_info::QueueName(dc_.printer);
    cups_option_t* options = nullptr;
    int count = 0;
    if (!dc_.settings.paperKey.empty())
        count = cupsAddOption("PageSize", dc_.settings.paperKey.c_str(), count, &options);
    count = cupsAddOption("copies", std::to_string(dc_.settings.copies).c_str(), count, &options);
    const int job = createJob(queue, title_, count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        refused();

    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title_.c_str(), CUPS_FORMAT_PDF,
                          1) != HTTP_STATUS_CONTINUE) {
        // The job was already created and would otherwise stay in the queue without a document.
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        refused();
    }
    while (!page.atEnd()) {
        const QByteArray chunk = page.read(chunkBytes);
        // The first chunk goes out without asking again: for a file of 150 KB the position is
        // 65536, 131072 and then 153600, and keepGoing is asked at the last two.
        if (page.pos() > chunkBytes && !keepGoing()) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
            throw EPrinter("Printing aborted");
        }
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(chunk.size())) !=
            HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
            refused();
        }
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        refused();
}
