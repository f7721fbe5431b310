// The gate the exit closes: requests inside hold it open for at most the
// bound, nothing enters once it closes, and close says whether any request
// was left inside.
#include "platform/https_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace qz::platform {
namespace {

using namespace std::chrono_literals;

TEST(HttpsGate, AnEmptyGateClosesAtOnceAndLetsNothingInAfterwards) {
    HttpsGate gate;
    {
        const auto pass = gate.enter();
        EXPECT_TRUE(pass);
        EXPECT_FALSE(gate.closing());
    }
    EXPECT_TRUE(gate.close(0ms)) << "the request that left is not waited for";
    EXPECT_TRUE(gate.closing());
    EXPECT_FALSE(gate.enter()) << "a request after the close is refused";
    EXPECT_TRUE(gate.close(0ms)) << "a refused request never counted";
}

TEST(HttpsGate, CloseWaitsForRequestsThatStopWhenTheySeeItClosing) {
    HttpsGate gate;
    std::atomic<int> entered{0};
    auto request = [&] {
        const auto pass = gate.enter();
        ++entered;
        // A transfer's ticks: it stops at the first one after the close.
        while (!gate.closing()) std::this_thread::sleep_for(5ms);
        std::this_thread::sleep_for(50ms);  // its handles released after the stop
    };
    std::thread a(request), b(request);
    while (entered < 2) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(gate.close(60s)) << "both requests left within the bound";
    a.join();
    b.join();
}

TEST(HttpsGate, CloseGivesUpAtTheBoundOnARequestThatDoesNotStop) {
    HttpsGate gate;
    std::optional<HttpsGate::Pass> stuck(gate.enter());  // a call the stack will not interrupt
    ASSERT_TRUE(*stuck);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(gate.close(200ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    stuck.reset();
    EXPECT_TRUE(gate.close(0ms)) << "once it leaves, the gate is empty";
}

}  // namespace
}  // namespace qz::platform
