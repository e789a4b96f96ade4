// The floor for start-up: a bare Qt window of the same size that reads the default
// printer's metrics through Qt's own print support and shows them.
#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QPrinter printer(QPrinter::HighResolution);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    QLabel window(QString("%1 x %2 dots at %3 dpi")
                      .arg(area.width())
                      .arg(area.height())
                      .arg(printer.resolution()));
    window.setWindowTitle("Floor");
    window.setFixedSize(592, 413);
    window.show();
    return app.exec();
}
