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

private:
    std::function<void()> turn_;
    std::function<void()> interrupt_;
};
