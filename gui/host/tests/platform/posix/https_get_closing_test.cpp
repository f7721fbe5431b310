// The program's exit ends its HTTPS requests: transfers stuck on a server
// that never answers stop once the gate closes, the close sees them all
// leave libcurl, and the process then exits cleanly. Run in a child process:
// the program's gate closes only once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/https_gate.h"
#include "platform/https_get.h"
#include "support/lying_http_server.h"

namespace qz::platform {
namespace {

using namespace std::chrono_literals;

class Counting : public HttpsReceiver {
public:
    bool onResponse(long, std::optional<std::uint64_t>) override { return true; }
    bool onBody(const char*, std::size_t) override { return true; }
    bool onTick(std::uint64_t) override {
        ++ticks;
        return true;
    }
    std::atomic<int> ticks{0};
};

[[noreturn]] void failWith(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(3);
}

// Three requests wait on a listener that takes the connection and never
// speaks TLS (the connect limit is a minute); the gate closes as the exit
// closes it; each must end as Closing, and the process exits with 0.
void exitWithRequestsInFlight() {
    qz::test::SilentListener silent;
    HttpsRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(silent.port()) + "/manifest.json";
    request.userAgent = "closing-test";
    request.connectTimeout = 60s;
    constexpr int kRequests = 3;
    std::vector<Counting> receivers(kRequests);
    std::vector<HttpsOutcome> outcomes(kRequests);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRequests; ++i) {
        threads.emplace_back([&, i] { outcomes[i] = httpsGet(request, receivers[i]); });
    }
    // Inside libcurl: each has ticked at least once.
    for (auto& r : receivers) {
        while (r.ticks == 0) std::this_thread::sleep_for(10ms);
    }
    if (!httpsGate().close(10s)) failWith("requests were still inside libcurl after the bound");
    for (auto& t : threads) t.join();
    for (const auto& out : outcomes) {
        if (out.end != HttpsEnd::Closing) failWith("a request ended otherwise: " + out.detail);
        if (out.detail != "the program is closing") failWith("detail: " + out.detail);
    }
    Counting late;
    const auto refused = httpsGet(request, late);
    if (refused.end != HttpsEnd::Closing || refused.responseSeen || late.ticks != 0) {
        failWith("a request after the close was not refused before it started");
    }
    std::exit(0);  // the normal exit, its clean-up handlers included
}

TEST(HttpsGetClosing, RequestsInFlightStopAndTheProcessExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithRequestsInFlight(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qz::platform
