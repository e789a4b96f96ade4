#pragma once

#include <functional>

// Runs work on a thread of its own while this thread calls whileWaiting every few
// milliseconds, and returns once work has ended, with its failure rethrown. Without a
// whileWaiting, work runs on this thread. Should whileWaiting throw, interrupt (where
// given) is called so that work ends soon, and the failure passes on once it has.
void RunBeside(const std::function<void()>& work, const std::function<void()>& whileWaiting,
               const std::function<void()>& interrupt = {});
