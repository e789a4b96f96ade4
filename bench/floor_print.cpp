// The floor for a job: a Qt window whose button, where Lanternfold has its Print
// button, prints one empty page on the default printer through Qt's own print support
// and then writes a one-line log into the home folder.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Floor");
    window.setFixedSize(592, 413);
    QPushButton print("Print", &window);
    print.setGeometry(16, 312, 129, 17);
    QObject::connect(&print, &QPushButton::clicked, [] {
        QPrinter printer(QPrinter::HighResolution);
        QPainter page(&printer);
        const bool printed = page.end();
        QSaveFile log(QDir::home().filePath("floor.log"));
        if (log.open(QIODevice::WriteOnly)) {
            log.write(printed ? "Printing done.\r\n" : "Printing failed.\r\n");
            log.commit();
        }
    });
    window.show();
    return app.exec();
}
