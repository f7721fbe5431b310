#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"

// A daemon started by the host must hold none of the host's own files,
// sockets or pipes: a supervisor that outlives the host would otherwise keep
// them open (the web engine's sockets, the caller's output pipes).
TEST(ChildHandles, OnlyTheStandardHandlesCrossOver) {
    const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately inheritable
    ASSERT_GE(leaked, 3);

    qz::platform::LaunchRequest request;
    request.program = "/bin/sh";
    request.args = {"-c", "ls /proc/self/fd"};
    request.out = qz::platform::Stdio::pipe();
    auto outcome = qz::platform::launch(request);
    ASSERT_TRUE(outcome.ok()) << outcome.error();

    std::string listing;
    char buffer[256];
    for (long long n; (n = qz::platform::readSome(outcome.value().stdoutPipe(), buffer, sizeof buffer)) > 0;) {
        listing.append(buffer, static_cast<size_t>(n));
    }
    outcome.value().wait();
    ::close(leaked);

    // ls itself opens the listed folder as one more descriptor.
    std::string expected;
    for (std::string line; !listing.empty();) {
        const auto end = listing.find('\n');
        line = listing.substr(0, end);
        listing.erase(0, end == std::string::npos ? listing.size() : end + 1);
        if (std::stoi(line) >= 3) expected += line + " ";
    }
    EXPECT_LE(expected.size(), 2u) << "extra descriptors in the child: " << expected;
}
