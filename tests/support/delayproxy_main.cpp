// delayproxy TARGET-SOCKET DELAY-FILE: a slow print service for scripts. Prints the
// proxy's socket, then holds each request back for the milliseconds that DELAY-FILE
// holds (0 when it is missing), until its standard input closes. A second word in the
// file, an IPP operation's number (6 for Send-Document), withholds that operation's
// requests for good.
#include "delayproxy.h"

#include <QFile>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: delayproxy TARGET-SOCKET DELAY-FILE\n");
        return 2;
    }
    DelayProxy proxy(QString::fromLocal8Bit(argv[1]));
    if (!proxy.Failure().isEmpty()) {
        std::fprintf(stderr, "delayproxy: %s\n", qPrintable(proxy.Failure()));
        return 1;
    }
    std::printf("%s\n", qPrintable(proxy.Socket()));
    std::fflush(stdout);
    constexpr int checkMs = 20;
    for (pollfd input{STDIN_FILENO, POLLIN, 0}; poll(&input, 1, checkMs) == 0;) {
        QFile delay(QString::fromLocal8Bit(argv[2]));
        const QList<QByteArray> words = delay.open(QIODevice::ReadOnly)
                                            ? delay.readAll().simplified().split(' ')
                                            : QList<QByteArray>();
        proxy.SetDelayMs(words.value(0).toInt());
        proxy.Withhold(words.value(1).toInt());
    }
    return 0;
}
