#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTcpServer>

// What a printer gets at the end of the print service's filters, and that page as the
// printer would put it on paper.

// A network printer on 127.0.0.1 as the service's socket backend reaches one
// (socket://127.0.0.1:PORT, as a JetDirect printer): it keeps what one job sends.
class SocketPrinter {
public:
    SocketPrinter();
    QString Uri() const;
    // The bytes of the next job, once the backend has closed; empty after timeoutMs.
    QByteArray Receive(int timeoutMs);

private:
    QTcpServer server_;
};

// The first page of PostScript (after any PJL around it) rendered by Ghostscript at
// dpiX x dpiY, or at the resolution that the job sets; 8-bit grey, its resolution in
// its dots per metre. Null when Ghostscript fails.
QImage RenderPostScript(const QByteArray& job, int dpiX, int dpiY);

// The first page of a PWG raster ("RaS2") or Apple raster ("UNIRAST") stream of 8-bit
// grey or colour pixels, as grey with its resolution; null for anything else.
QImage ReadRaster(const QByteArray& stream);

// The smallest rectangle holding every pixel darker than mid-grey; null when none is.
QRect InkBounds(const QImage& page);

// Where a printed sheet of cookies is to lie on the device's page, in its pixels: its ink
// within the printable area but for slack along each axis (half a pen and a pixel of
// rounding), from the corner ("top left", "bottom left", "top right", "bottom right") of
// that area, and spanning span.
struct SheetOnPage {
    QRectF printable;
    QString corner;
    QSizeF span;
    QSizeF slack;
};
// Empty when the page holds the sheet so; otherwise what differs, with what was measured.
QString SheetPlacement(const QImage& page, const SheetOnPage& expected);

// Where a sheet of cookies of 3 inches each way, cookies.width() across and
// cookies.height() down, drawn with the sheet's pen of 2 dots at pageDpi along the page's
// width and height, is to lie on a device page at deviceDpi, turned a quarter when
// landscape.
SheetOnPage CookieSheetOnPage(const QRectF& printable, const QString& corner, bool landscape,
                              QSize deviceDpi, QSize pageDpi, QSize cookies);
