// How long a click waits while the window prints: the real window prints one sheet
// while a timer asks for the event loop every millisecond; the longest stretch
// between its turns, from the click to the end of the job, is the worst wait.
//   probe_click_delay [POSITION]   both sizes at POSITION sixteenths (default 48)
#include "fc1.h"
#include "platform/core/cups/cupsbackend.h"
#include "platform/core/printer.h"
#include "platform/widgets/application.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    UseCupsPrinting();
    Application().Initialize(argc, argv);
    RespondWhilePrinting(Printer());
    Application().CreateForm(Form1);
    const int position = argc > 1 ? std::atoi(argv[1]) : 48;
    Form1->WUpDown->SetPosition(position);
    Form1->HUpDown->SetPosition(position);
    Form1->WUpDownClick(Form1->WUpDown, btNext);
    Form1->HUpDownClick(Form1->HUpDown, btNext);
    Form1->ShowCookieCounts();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, turn);
    QTimer::singleShot(300, [&] {
        tick.start();
        clock.start();
        Form1->PrintButton->click();
        turn();
        tick.stop();
        std::printf("%.1f\n", double(longest) / 1e6);
        QCoreApplication::exit(0);
    });
    return Application().Run();
}
