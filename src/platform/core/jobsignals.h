#pragma once

// While one lives, SIGTERM, SIGINT, SIGHUP and SIGQUIT do not end the program at once: the first
// that arrives is noted, so that a job handed to the print service can cancel what it
// has started there, and is raised again, with the dispositions as they were before,
// when the last of them ends. Made and ended on the main thread.
class SignalsHeldBack {
public:
    SignalsHeldBack();
    ~SignalsHeldBack();
    SignalsHeldBack(const SignalsHeldBack&) = delete;
    SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
};

// Whether one of those signals has arrived while they were held back.
bool SignalArrived();
