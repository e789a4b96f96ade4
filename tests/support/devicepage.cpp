/*
 * Checks where a printed cookie sheet lands, from the bytes sent to a printer to the pixels on the
 * page. SocketPrinter listens on the local host and collects one connection's bytes per Receive;
 * RenderPostScript or ReadRaster turns a job into an 8-bit grey image of its first page, or a null
 * image where that fails. SheetPlacement measures the dark pixels with InkBounds and compares them
 * with a SheetOnPage, such as CookieSheetOnPage works out, all in device pixels. Its answer is
 * empty when the sheet is where it is expected, and otherwise says what is off.
 */
#include "devicepage.h"

#include <QImageReader>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

namespace {

constexpr double metresPerInch = 0.0254;
constexpr int inkBelowGrey = 128;
constexpr int pageMemoryLimitMiB = 2048;

void setResolution(QImage& image, int dpiX, int dpiY) {
    // QImage keeps whole dots per metre: 600 dpi becomes 23622, which SheetPlacement's message
    // rounds back to 600.
    image.setDotsPerMeterX(int(std::lround(dpiX / metresPerInch)));
    image.setDotsPerMeterY(int(std::lround(dpiY / metresPerInch)));
}

// Both rasters pack a line as a repeat count, then runs: a byte n < 128 repeats the next
// pixel n + 1 times, n > 128 is followed by 257 - n pixels as they are, 128 leaves the
// rest of the line white.
bool unpackLines(const QByteArray& stream, qsizetype at, int bytesPerPixel, QImage& page) {
    const int width = page.width();
    // Holds one line at the job's own depth; the runs below fill it before it is reduced to grey.
    QByteArray line(qsizetype(width) * bytesPerPixel, '\0');
    // Past the end this gives -1, which no byte can be, so a cut-off stream is told apart from a
    // 0xff.
    const auto byte = [&](qsizetype i) { return i < stream.size() ? quint8(stream[i]) : -1; };
    for (int y = 0; y < page.height();) {
        // A byte of 3 stands for four equal rows; the -1 at the end of the stream makes 0 and
        // fails.
        const int repeat = byte(at++) + 1;
        if (repeat <= 0)
            return false;
        for (int x = 0; x < width;) {
            const int control = byte(at++);
            if (control < 0)
                return false;
            if (control == 128) { // the rest of the line is white
                std::fill(line.begin() + qsizetype(x) * bytesPerPixel, line.end(), char(0xff));
                break;
            }
            // Counts pixels, not bytes: 4 repeats one pixel five times, 254 is followed by three
            // as they are. The cut to what is left of the line keeps the copy inside it.
            const int count = std::min(control < 128 ? control + 1 : 257 - control, width - x);
            for (int i = 0; i < count; ++i) {
                // A repeat reads the same pixel each time, a literal run moves along the stream.
                const qsizetype from = at + (control < 128 ? 0 : qsizetype(i) * bytesPerPixel);
                if (from + bytesPerPixel > stream.size())
                    return false;
                std::copy_n(stream.constData() + from, bytesPerPixel,
                            line.data() + qsizetype(x + i) * bytesPerPixel);
            }
            at += qsizetype(control < 128 ? 1 : count) * bytesPerPixel;
            x += count;
        }
        // The height bounds the rows too, so a repeat that runs past the page writes nothing below
        // it.
        for (int r = 0; r < repeat && y < page.height(); ++r, ++y) {
            uchar* row = page.scanLine(y);
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int c = 0; c < bytesPerPixel; ++c)
                    sum += quint8(line[qsizetype(x) * bytesPerPixel + c]);
                // The mean of the channels: pure red (255, 0, 0) becomes 85, dark enough to count
                // as ink.
                row[x] = uchar(sum / bytesPerPixel);
            }
        }
    }
    return true;
}

// A field past the end reads as 0, so a header cut off before the width or height is refused by
// ReadRaster's size check.
quint32 bigEndian(const QByteArray& stream, qsizetype at) {
    return at + 4 <= stream.size() ? qFromBigEndian<quint32>(stream.constData() + at) : 0;
}

} // namespace

SocketPrinter::SocketPrinter() {
    // No port is named, so the system picks a free one, which Uri then reads back.
    server_.listen(QHostAddress::LocalHost);
}

QString SocketPrinter::Uri() const {
    return QString("socket://127.0.0.1:%1").arg(server_.serverPort());
}

QByteArray SocketPrinter::Receive(int timeoutMs) {
    if (!server_.waitForNewConnection(timeoutMs))
        return {};
    QTcpSocket* peer = server_.nextPendingConnection();
    QByteArray received;
    // The timeout holds for each wait, not for the whole job. The loop ends when the peer closes
    // or stays silent that long, and then what has come so far is returned.
    while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(timeoutMs))
        received += peer->readAll();
    // Bytes that came in together with the close are still buffered once the loop has ended.
    received += peer->readAll();
    delete peer;
    return received;
}

QImage RenderPostScript(const QByteArray& job, int dpiX, int dpiY) {
    const qsizetype start = job.indexOf("%!PS");
    // Printer commands may surround the PostScript, so the part to render ends at the first exit
    // sequence after its start, not at one before it.
    const qsizetype end = job.indexOf("\x1b%-12345X", std::max<qsizetype>(start, 0));
    if (start < 0)
        return {};
    const QTemporaryDir folder;
    QFile postScript(folder.filePath("job.ps"));
    if (!postScript.open(QIODevice::WriteOnly) || !postScript.write(job.mid(start, end - start)))
        return {};
    // Ghostscript opens the file by its name, so buffered bytes have to be on disk before it
    // starts.
    postScript.close();
    const QString png = folder.filePath("page.png");
    QProcess gs;
    // One page gives one PNG, and one alpha bit switches smoothing off, so that edges stay sharp
    // for the ink threshold.
    gs.start("gs",
             {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dFirstPage=1", "-dLastPage=1",
              "-sDEVICE=pnggray", QString("-r%1x%2").arg(dpiX).arg(dpiY), "-dGraphicsAlphaBits=1",
              "-dTextAlphaBits=1", "-sOutputFile=" + png, postScript.fileName()});
    // The wait also fails where gs cannot be started, so a machine without it gets a null image.
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        return {};
    // A page at a printer's resolution is more than Qt reads by default (256 MiB once
    // decoded).
    QImageReader reader(png);
    reader.setAllocationLimit(pageMemoryLimitMiB);
    const QImage page = reader.read();
    return page.isNull() ? page : page.convertToFormat(QImage::Format_Grayscale8);
}

QImage ReadRaster(const QByteArray& stream) {
    if (stream.startsWith("RaS2")) {
        // The page header's fields, big-endian, at their offsets in the PWG format.
        constexpr qsizetype header = 4;
        const int dpiX = int(bigEndian(stream, header + 276));
        const int dpiY = int(bigEndian(stream, header + 280));
        const int width = int(bigEndian(stream, header + 372));
        const int height = int(bigEndian(stream, header + 376));
        const int bitsPerPixel = int(bigEndian(stream, header + 388));
        constexpr qsizetype pageHeaderBytes = 1796;
        // unpackLines steps by whole bytes, so other depths are refused. A size too large for int
        // turns negative and is refused here as well.
        if (bitsPerPixel % 8 != 0 || width <= 0 || height <= 0)
            return {};
        QImage page(width, height, QImage::Format_Grayscale8);
        setResolution(page, dpiX, dpiY);
        return unpackLines(stream, header + pageHeaderBytes, bitsPerPixel / 8, page) ? page
                                                                                     : QImage();
    }
    // The length is spelled out because the null byte is part of the name.
    if (stream.startsWith(QByteArray("UNIRAST\0", 8))) {
        constexpr qsizetype page0 = 12; // the name, then the number of pages
        const int bitsPerPixel = stream.size() > page0 ? quint8(stream[page0]) : 0;
        const int width = int(bigEndian(stream, page0 + 12));
        const int height = int(bigEndian(stream, page0 + 16));
        const int dpi = int(bigEndian(stream, page0 + 20));
        constexpr qsizetype pageHeaderBytes = 32;
        if (bitsPerPixel % 8 != 0 || width <= 0 || height <= 0)
            return {};
        QImage page(width, height, QImage::Format_Grayscale8);
        // This header has one resolution, which serves both axes.
        setResolution(page, dpi, dpi);
        return unpackLines(stream, page0 + pageHeaderBytes, bitsPerPixel / 8, page) ? page
                                                                                    : QImage();
    }
    return {};
}

QRect InkBounds(const QImage& page) {
    QRect bounds;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* row = page.constScanLine(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < page.width(); ++x)
            if (row[x] < inkBelowGrey) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // A row without ink adds nothing; if no row has any, the rectangle stays null, which
        // SheetPlacement reports as no ink.
        if (first >= 0)
            bounds |= QRect(first, y, last - first + 1, 1);
    }
    return bounds;
}

QString SheetPlacement(const QImage& page, const SheetOnPage& expected) {
    const QRect ink = InkBounds(page);
    if (ink.isNull())
        return "no ink";
    const QRectF& area = expected.printable;
    // Each edge may be off by the slack; the span may be off by twice that, as both of its ends
    // can move.
    const double slackX = expected.slack.width();
    const double slackY = expected.slack.height();
    const QString measured =
        QString("ink %1,%2 to %3,%4; printable %5,%6 to %7,%8 (pixels at %9 x %10 dpi)")
            .arg(ink.left())
            .arg(ink.top())
            .arg(ink.right() + 1)
            .arg(ink.bottom() + 1)
            .arg(area.left())
            .arg(area.top())
            .arg(area.right())
            .arg(area.bottom())
            .arg(std::lround(page.dotsPerMeterX() * metresPerInch))
            .arg(std::lround(page.dotsPerMeterY() * metresPerInch));
    // QRect's right and bottom are the last pixel inside, so 1 is added to get the outer edge: ink
    // from 100, 900 wide, has right 999 and ends at 1000.
    if (ink.left() < area.left() - slackX || ink.right() + 1 > area.right() + slackX ||
        ink.top() < area.top() - slackY || ink.bottom() + 1 > area.bottom() + slackY)
        return "ink off the printable area: " + measured;
    const auto near = [](double a, double b, double slack) { return std::abs(a - b) <= slack; };
    const bool top = near(ink.top(), area.top(), slackY);
    const bool bottom = near(ink.bottom() + 1, area.bottom(), slackY);
    const bool left = near(ink.left(), area.left(), slackX);
    const bool right = near(ink.right() + 1, area.right(), slackX);
    // Top goes before bottom and left before right, so a sheet that reaches both edges of an axis
    // is named by the first.
    const QString corner = QString("%1 %2").arg(top      ? "top"
                                                : bottom ? "bottom"
                                                         : "no edge",
                                                left    ? "left"
                                                : right ? "right"
                                                        : "no edge");
    if (corner != expected.corner)
        return "the sheet starts at " + corner + ", not " + expected.corner + ": " + measured;
    // The cells' span and a pen's width.
    if (!near(ink.width(), expected.span.width(), 2 * slackX) ||
        !near(ink.height(), expected.span.height(), 2 * slackY))
        return QString("the sheet spans %1 x %2 pixels for %3 x %4: ")
                   .arg(ink.width())
                   .arg(ink.height())
                   .arg(expected.span.width())
                   .arg(expected.span.height()) +
               measured;
    return {};
}

SheetOnPage CookieSheetOnPage(const QRectF& printable, const QString& corner, bool landscape,
                              QSize deviceDpi, QSize pageDpi, QSize cookies) {
    constexpr int cookieInches = 3;
    constexpr double halfPenDots = 1;
    // The pen's width is in the dots of the page's axis that runs along the device's.
    if (landscape) {
        // On a landscape page the axes are swapped against the device's. Only these two values
        // turn: printable and deviceDpi are already the device's own.
        pageDpi.transpose();
        cookies.transpose();
    }
    // One page dot in device pixels, and a pixel more for rounding: a 600 dpi device and a 300 dpi
    // page give 600 / 300 + 1 = 3.
    const QSizeF slack(halfPenDots * deviceDpi.width() / pageDpi.width() + 1,
                       halfPenDots * deviceDpi.height() / pageDpi.height() + 1);
    // Two cookies side by side at 600 dpi span 2 * 3 * 600 = 3600 pixels.
    const QSizeF span(cookies.width() * cookieInches * deviceDpi.width(),
                      cookies.height() * cookieInches * deviceDpi.height());
    return {printable, corner, span, slack};
}
