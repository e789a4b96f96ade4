// The floor for a PDF file: the plain Qt way to write the default sheet's six cells,
// each an oval and its two fold lines, to a one-page A4 PDF at 300 dpi.
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char* argv[]) {
    // No more than the task needs: no platform plugin, no fonts.
    QCoreApplication app(argc, argv);
    QPdfWriter pdf(argc > 1 ? argv[1] : "floor.pdf");
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins({});
    pdf.setResolution(300);
    QPainter page(&pdf);
    page.setPen(QPen(Qt::black, 2));
    for (int across = 0; across < 2; ++across)
        for (int down = 0; down < 3; ++down) {
            const QRect cell(across * 900, down * 900, 900, 900);
            page.drawEllipse(cell);
            page.drawLine(cell.center().x(), cell.top(), cell.center().x(), cell.bottom());
            page.drawLine(cell.left(), cell.center().y(), cell.right(), cell.center().y());
        }
    return page.end() ? 0 : 1;
}
