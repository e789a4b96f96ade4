#pragma once

#include <functional>

// Work on a thread of its own while this thread takes a turn every few milliseconds:
//   Beside(turn).InterruptingWith(stop).Run(work);
class Beside {
public:
    // Without a turn, the work runs on this thread.
    explicit Beside(std::function<void()> turn) : turn_(std::move(turn)) {}
    // Called should a turn throw, so that the work ends soon; the turn's failure passes
    // on once it has.
    Beside& InterruptingWith(std::function<void()> interrupt) {
        interrupt_ = std::move(interrupt);
        return *this;
    }
    // Returns once work has ended, with its failure rethrown.
    void Run(const std::function<void()>& work) const;

    // Should the process end (exit) during a turn (Qt and Xlib end a program whose
    // display is gone from inside its event handling), the work is interrupted and
    // waited for before the process goes; then the hook set here runs, where the work
    // ended without failure. Set on the waiting thread; empty sets none.
    static void SetAtExitAfterWork(std::function<void()> hook);

private:
    std::function<void()> turn_;
    std::function<void()> interrupt_;
};
