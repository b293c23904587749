// Runs a blocking call that has no overall time-out of its own on a thread of its own, and waits
// for it only until a deadline. WinINet's synchronous calls are meant to be cancelled by closing
// their handle from another thread, but not every WinINet lets go of a call that is blocked in a
// receive (Wine's keeps waiting for the server), so the caller cannot rely on the call to end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// What the call shares with its caller. Whatever belongs to the caller (its data, handles it
// may close) the call touches only inside withCaller(), which refuses once the caller has gone.
struct DeadlineCallLink {
    // Runs `use` unless the caller gave up; false when it did. The caller, giving up, waits for a
    // `use` in progress to end.
    bool withCaller(const std::function<void()>& use);

    // Kept by runWithDeadline: the call's end and the caller's giving up, under the mutex.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
};

// Runs call(link) on a new thread. True when it ended within `timeout` (0: no limit). Otherwise
// the call is abandoned: from then on its withCaller() refuses, onAbandon runs (to close what
// the call waits on, so that it ends when the platform allows) and the call finishes on its
// own; false then. When no thread could be started, onAbandon runs and the result is false.
bool runWithDeadline(std::chrono::milliseconds timeout, std::function<void(DeadlineCallLink&)> call,
                     const std::function<void()>& onAbandon);
