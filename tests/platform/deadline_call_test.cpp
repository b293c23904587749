// The deadline on a blocking call that cannot be cancelled: the caller gets on at the deadline,
// and a call left behind never touches the caller's data again, however long it goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/deadline_call.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits up to two seconds for `flag`; true when it was set.
bool waitFor(const std::atomic<bool>& flag) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!flag.load() && Clock::now() < until) std::this_thread::sleep_for(milliseconds(1));
    return flag.load();
}

TEST(DeadlineCall, ACallThatEndsInTimeIsWaitedFor) {
    for (const int timeoutMs : {0, 5000}) {
        int callerData = 0;
        int abandons = 0;
        const bool ended = runWithDeadline(
            milliseconds(timeoutMs),
            [&](DeadlineCallLink& link) {
                std::this_thread::sleep_for(milliseconds(30));
                EXPECT_TRUE(link.withCaller([&] { callerData = 1; }));
                std::this_thread::sleep_for(milliseconds(30));
                callerData = 2;  // joined before the result: no other thread is looking
            },
            [&] { ++abandons; });
        EXPECT_TRUE(ended) << timeoutMs;
        EXPECT_EQ(callerData, 2) << timeoutMs;
        EXPECT_EQ(abandons, 0) << timeoutMs;
    }
}

TEST(DeadlineCall, ABlockedCallIsAbandonedAtTheDeadlineAndLeavesTheCallerAlone) {
    // What the call left behind may still use belongs to the test's own shared state.
    struct Shared {
        std::atomic<bool> release{false};
        std::atomic<bool> refused{false};
        std::atomic<bool> finished{false};
    };
    auto shared = std::make_shared<Shared>();
    int callerData = 0;
    int abandons = 0;
    const Clock::time_point start = Clock::now();
    const bool ended = runWithDeadline(
        milliseconds(100),
        [shared, &callerData](DeadlineCallLink& link) {
            waitFor(shared->release);
            shared->refused = !link.withCaller([&] { callerData = 1; });
            shared->finished = true;
        },
        [&] {
            ++abandons;
            shared->release = true;  // as closing a handle would end the call
        });
    const auto took = Clock::now() - start;
    EXPECT_FALSE(ended);
    EXPECT_GE(took, milliseconds(100));
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_EQ(abandons, 1);
    ASSERT_TRUE(waitFor(shared->finished));
    EXPECT_TRUE(shared->refused.load());
    EXPECT_EQ(callerData, 0);
}

TEST(DeadlineCall, GivingUpWaitsForTheCallerDataInUse) {
    std::atomic<bool> inUse{false};
    bool useEnded = false;
    bool endedFirst = false;
    const bool ended = runWithDeadline(
        milliseconds(20),
        [&](DeadlineCallLink& link) {
            // Holds the caller's data across the deadline.
            link.withCaller([&] {
                inUse = true;
                std::this_thread::sleep_for(milliseconds(150));
                useEnded = true;
            });
            std::this_thread::sleep_for(milliseconds(300));
        },
        [&] { endedFirst = useEnded; });
    EXPECT_FALSE(ended);
    EXPECT_TRUE(inUse.load());
    EXPECT_TRUE(endedFirst);
    EXPECT_TRUE(useEnded);
}

}  // namespace
