#include "platform/core/beside.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How often the calling thread has its turn while it waits: a click waits no longer.
constexpr std::chrono::milliseconds turnInterval(5);
// How long an exit waits for interrupted work: past any cancel's own limit.
constexpr std::chrono::seconds exitWait(15);

// A Run that is waiting, as an exit during one of its turns finds it.
struct Waiting {
    const std::function<void()>& interrupt;
    std::mutex& doneLock;
    std::condition_variable& doneChanged;
    const bool& done;
    const std::exception_ptr& failure;
    Waiting* outer;
};

// Each thread's own: an exit settles the waits of the thread that exits.
thread_local Waiting* innermost = nullptr;
std::function<void()>& atExitHook() {
    static std::function<void()> hook;
    return hook;
}

void settleAtExit() {
    Waiting* waiting = innermost;
    if (!waiting)
        return;
    innermost = nullptr;
    if (waiting->interrupt)
        waiting->interrupt();
    std::unique_lock<std::mutex> lock(waiting->doneLock);
    if (!waiting->doneChanged.wait_for(lock, exitWait, [&] { return waiting->done; }) ||
        waiting->failure)
        return;
    lock.unlock();
    if (const std::function<void()> hook = std::move(atExitHook()))
        hook();
}

} // namespace

void Beside::SetAtExitAfterWork(std::function<void()> hook) {
    atExitHook() = std::move(hook);
}

void Beside::Run(const std::function<void()>& work) const {
    if (!turn_) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(doneLock);
        done = true;
        doneChanged.notify_one();
    });
    // The worker must end before anything it uses goes, also when a turn throws.
    struct Join {
        std::thread& worker;
        const std::function<void()>& interrupt;
        ~Join() {
            if (std::uncaught_exceptions() > 0 && interrupt)
                interrupt();
            worker.join();
        }
    } join{worker, interrupt_};
    [[maybe_unused]] static const bool settling = std::atexit(settleAtExit) == 0;
    Waiting waiting{interrupt_, doneLock, doneChanged, done, failure, innermost};
    innermost = &waiting;
    struct Leave {
        Waiting& waiting;
        ~Leave() { innermost = waiting.outer; }
    } leave{waiting};
    std::unique_lock<std::mutex> lock(doneLock);
    while (!done) {
        lock.unlock();
        turn_();
        lock.lock();
        doneChanged.wait_for(lock, turnInterval, [&] { return done; });
    }
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}
