#include "platform/deadline_call.h"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

bool DeadlineCallLink::withCaller(const std::function<void()>& use) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (abandoned_) return false;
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
                std::lock_guard<std::mutex> lock(link->mutex_);
                link->done_ = true;
            }
            link->ended_.notify_one();
        });
    } catch (const std::system_error&) {
        onAbandon();
        return false;
    }
    bool ended;
    {
        std::unique_lock<std::mutex> lock(link->mutex_);
        const auto isDone = [&] { return link->done_; };
        if (timeout.count() > 0) {
            ended = link->ended_.wait_for(lock, timeout, isDone);
        } else {
            link->ended_.wait(lock, isDone);
            ended = true;
        }
        if (!ended) link->abandoned_ = true;
    }
    if (ended) {
        thread.join();
        return true;
    }
    thread.detach();
    onAbandon();
    return false;
}
