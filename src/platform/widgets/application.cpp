#include "application.h"

#include "displayopening.h"
#include "platform/core/errors.h"
#include "platform/core/printer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

namespace {

// The last guard: a failure that escaped a handler must not cross Qt's event loop.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& failure) {
            Application().ShowException(failure);
        } catch (...) {
            Application().ShowException(Exception("Unknown failure"));
        }
        return false;
    }
};

void showMessageBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    // A print server's words are text, never markup that the box would render.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

ErrorBoxShow& errorBoxShow() {
    static ErrorBoxShow show = showMessageBox;
    return show;
}

// The window and the application object that an exit() leaves behind: held where a
// leak checker still finds them, for they are not lost, only not freed.
struct {
    QWidget* window = nullptr;
    QApplication* application = nullptr;
} leftToExit;

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace

void SetErrorBoxShow(ErrorBoxShow show) {
    errorBoxShow() = show ? std::move(show) : ErrorBoxShow(showMessageBox);
}

void TApplication::Initialize(int& argc, char** argv) {
    {
        const DisplayOpening opening;
        app_ = std::make_unique<GuardedApplication>(argc, argv);
    }
    inUse_ = true;
    // Reading the system's font list is the longest step before the window can show:
    // it runs beside the making of the first controls, and the first one that needs a
    // font waits for it. Qt's font database is safe to call from any thread.
    fontReading_ = std::thread([] { QFontDatabase::families(); });
    // The window's class (WM_CLASS) and the desktop entry it belongs to, so that task
    // bars put the window under its launcher.
    QCoreApplication::setApplicationName("lanternfold");
    QGuiApplication::setDesktopFileName("example.brisquelle.Lanternfold");
    InstallQtTranslations();
}

void TApplication::joinFontReading() {
    if (fontReading_.joinable())
        fontReading_.join();
}

int TApplication::Run() {
    joinFontReading();
    if (mainForm_) {
        mainForm_->show();
        centreOnScreen(*mainForm_);
    }
    const int status = app_ ? app_->exec() : 0;
    // Qt's objects must go before main returns, while Qt's own globals still exist:
    // the window first, then the application object.
    mainForm_.reset();
    app_.reset();
    inUse_ = false;
    return status;
}

TApplication::~TApplication() {
    // Reached before Run has ended only through exit(), as Qt and Xlib call it when
    // the X server goes away: the window and the application object are then in use
    // further up the stack, and the process ends without them.
    joinFontReading();
    if (inUse_) {
        leftToExit.window = mainForm_.release();
        leftToExit.application = app_.release();
    }
}

std::string TApplication::Title() const {
    const QStringList arguments = QCoreApplication::arguments();
    return ApplicationTitle(arguments.isEmpty() ? std::string() : arguments.first().toStdString());
}

void TApplication::ShowException(const std::exception& failure) {
    errorBoxShow()(ErrorBoxText(failure.what()), Title());
}

TApplication& Application() {
    static TApplication application;
    return application;
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        Application().ShowException(failure);
    }
}

void InstallQtTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void RegisterFontSubstitutes() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Nimbus Sans", "Arial"});
}

void HandlePendingEvents() {
    QCoreApplication::processEvents();
}

bool KeepWindowResponsive() {
    HandlePendingEvents();
    return true;
}

void RespondWhilePrinting(TPrinter& printer) {
    printer.SetOnAbortCheck(KeepWindowResponsive);
    printer.SetWhileWaiting(HandlePendingEvents);
}
