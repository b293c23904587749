/*
 * Runs the call on a thread that shares one DeadlineCallLink with the waiting caller. Under the
 * link's mutex it is settled once whether the call ended or was abandoned, and the thread is
 * joined or detached accordingly.
 */
#include "platform/deadline_call.h"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

bool DeadlineCallLink::withCaller(const std::function<void()>& use) {
    // Held while `use` runs, so the caller cannot give up and free its data halfway. `use` must
    // not call withCaller again, as std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    if (abandoned) return false;
    use();
    return true;
}

bool runWithDeadline(std::chrono::milliseconds timeout, std::function<void(DeadlineCallLink&)> call,
                     const std::function<void()>& onAbandon) {
    // The thread owns the link with the caller, as it may outlive this function.
    auto link = std::make_shared<DeadlineCallLink>();
    std::thread thread;
    try {
        thread = std::thread([link, call = std::move(call)] {
            call(*link);
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                link->done = true;
            }
            link->ended.notify_one();
        });
    } catch (const std::system_error&) {
        onAbandon();
        return false;
    }
    bool ended;
    {
        std::unique_lock<std::mutex> lock(link->mutex);
        const auto isDone = [&] { return link->done; };
        if (timeout.count() > 0) {
            ended = link->ended.wait_for(lock, timeout, isDone);
        } else {
            link->ended.wait(lock, isDone);
            ended = true;
        }
        // Set under the lock that saw the call unfinished, so no `use` can slip in between.
        if (!ended) link->abandoned = true;
    }
    if (ended) {
        thread.join();
        return true;
    }
    thread.detach();
    onAbandon();
    return false;
}
