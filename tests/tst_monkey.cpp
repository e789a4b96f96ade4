#include "fc1.h"
#include "homefolder.h"
#include "platform/core/errorbox.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"
#include "printjob.h"
#include "printservice.h"
#include "windowseams.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

constexpr quint32 defaultSeed = 20261216;
constexpr int events = 2000;
constexpr auto hangLimit = std::chrono::seconds(10);

const Qt::Key keys[] = {Qt::Key_Tab,    Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                        Qt::Key_Escape, Qt::Key_Up,    Qt::Key_Down,   Qt::Key_Left,
                        Qt::Key_Right,  Qt::Key_A,     Qt::Key_P,      Qt::Key_X};

// Ends the process with the seed and the event when no event is done for hangLimit.
class Watchdog {
public:
    Watchdog(quint32 seed) : seed_(seed), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    void reached(int event) { event_ = event; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        int seen = -1;
        while (!wake_.wait_for(lock, hangLimit, [this] { return done_; })) {
            if (event_ == seen) {
                std::fprintf(stderr, "monkey: no answer for 10 s at event %d, seed %u\n", seen,
                             seed_);
                std::abort();
            }
            seen = event_;
        }
    }

    quint32 seed_;
    std::atomic<int> event_{-1};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

// Random clicks and keys on the real window over the real print service, dialogs and
// error boxes answered at random: the window must neither crash, nor let a failure
// past its handlers, nor hang, and must end on its information screen.
class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomUse();
};

void TestMonkey::initTestCase() {
    REQUIRE_PRINT_SERVICE();
    // A queue without filters whose pages go nowhere: a job costs the service little.
    QVERIFY(print_service::Lpadmin({"-p", "Discard", "-v", "file:/dev/null", "-m", "raw", "-E",
                                    "-o", "media-default=iso_a4_210x297mm", "-o",
                                    "printer-resolution-default=300dpi"}));
}

void TestMonkey::randomUse() {
    const quint32 seed = qEnvironmentVariableIsSet("MONKEY_SEED")
                             ? quint32(qEnvironmentVariableIntValue("MONKEY_SEED"))
                             : defaultSeed;
    std::fprintf(stderr, "monkey: seed %u, %d events\n", seed, events);
    QRandomGenerator random(seed);
    TestHome home;
    WindowSeams seams;
    print_service::InstallCupsPrinter(print_service::WithPdfPrinter);
    QVERIFY(print_service::SelectPrinter("Discard"));
    RespondWhilePrinting(Printer());
    int errorBoxes = 0;
    seams.UseErrorBox([&](const std::string&, const std::string&) { ++errorBoxes; });
    CreateTagKinds();
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Whatever modal window opens is answered at random, from within its own loop.
    QTimer answer;
    answer.setInterval(5);
    int answered = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++answered;
            QTest::keyClick(modal, random.bounded(2) ? Qt::Key_Escape : Qt::Key_Return);
        }
    });
    answer.start();

    Watchdog watchdog(seed);
    int prints = 0;
    QElapsedTimer clock;
    clock.start();
    for (int event = 0; event < events; ++event) {
        watchdog.reached(event);
        if (!form.isVisible()) // Exit or Escape closed the window: it is opened again
            form.show();
        if (random.bounded(10) < 6) {
            QList<QWidget*> targets;
            for (QWidget* w : form.findChildren<QWidget*>())
                if (w->isVisible() && w->isEnabled() &&
                    (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                     qobject_cast<QTextEdit*>(w)))
                    targets << w;
            QWidget* target = targets[int(random.bounded(quint32(targets.size())))];
            prints += target == form.PrintButton;
            const QPoint at(int(random.bounded(quint32(std::max(1, target->width())))),
                            int(random.bounded(quint32(std::max(1, target->height())))));
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        } else {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &form, keys[random.bounded(quint32(std::size(keys)))]);
        }
        QVERIFY2(!Printer().Printing(),
                 qPrintable(QString("event %1, seed %2").arg(event).arg(seed)));
    }
    answer.stop();
    const qint64 ms = clock.elapsed();

    if (!form.isVisible())
        form.show();
    if (form.ContinueButton->isVisible())
        QTest::mouseClick(form.ContinueButton, Qt::LeftButton);
    QVERIFY2(form.InfoRichEdit->isVisible() && !form.AdRE->isVisible(),
             qPrintable(QString("seed %1").arg(seed)));
    std::fprintf(stderr,
                 "monkey: %d events in %lld ms, %d clicks on Print, %d dialogs answered, %d error "
                 "boxes\n",
                 events, ms, prints, answered, errorBoxes);
    // The sheets were printed and the dialogs opened: the monkey reached them.
    QVERIFY(home.readLog().endsWith("Printing done.\r\n"));
    QVERIFY(answered > 0);
    print_service::Lpadmin({"-x", "Discard"});
}

QTEST_MAIN(TestMonkey)
#include "tst_monkey.moc"
