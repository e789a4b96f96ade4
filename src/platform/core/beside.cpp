#include "platform/core/beside.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// How often the calling thread has its turn while it waits: a click waits no longer.
constexpr std::chrono::milliseconds turnInterval(5);

} // namespace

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
