#include "platform/core/jobsignals.h"

#include <csignal>
#include <iterator>

namespace {

constexpr int heldSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t arrived = 0;
int depth = 0;
struct sigaction before[sizeof heldSignals / sizeof heldSignals[0]];

void note(int signal) {
    if (arrived == 0)
        arrived = signal;
}

} // namespace

SignalsHeldBack::SignalsHeldBack() {
    if (depth++ > 0)
        return;
    arrived = 0;
    struct sigaction noting {};
    noting.sa_handler = note;
    sigemptyset(&noting.sa_mask);
    // No SA_RESTART: a wait of the main thread wakes and looks at the note.
    for (std::size_t i = 0; i < std::size(heldSignals); ++i) {
        sigaction(heldSignals[i], nullptr, &before[i]);
        // A signal the program was started to ignore (SIGINT in the background) stays so.
        if (before[i].sa_handler != SIG_IGN)
            sigaction(heldSignals[i], &noting, nullptr);
    }
}

SignalsHeldBack::~SignalsHeldBack() {
    if (--depth > 0)
        return;
    for (std::size_t i = 0; i < std::size(heldSignals); ++i)
        sigaction(heldSignals[i], &before[i], nullptr);
    if (const int signal = arrived) {
        arrived = 0;
        std::raise(signal);
    }
}

bool SignalArrived() {
    return arrived != 0;
}
