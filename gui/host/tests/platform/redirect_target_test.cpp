// Redirect targets resolved against the address that answered: the scheme
// each hop ends up with is what the https-only rule checks, so a relative
// Location must keep the answering scheme and an absolute one must not.

#include <gtest/gtest.h>

#include "platform/redirect_target.h"

namespace {

TEST(RedirectTarget, ResolvesEveryFormOfLocation) {
    const std::string base = "https://example.test:8443/update/v2/latest.json?x=1#part";
    const struct {
        const char* location;
        const char* expect;
    } cases[] = {
        {"https://other.test/a", "https://other.test/a"},
        {"http://example.test/a", "http://example.test/a"},  // a downgrade stays visible
        {"HTTP://example.test/a", "HTTP://example.test/a"},
        {"//cdn.test/file.exe", "https://cdn.test/file.exe"},
        {"/root.json", "https://example.test:8443/root.json"},
        {"sibling.json", "https://example.test:8443/update/v2/sibling.json"},
        {"deeper/file.exe?y=2", "https://example.test:8443/update/v2/deeper/file.exe?y=2"},
        {"?y=2", "https://example.test:8443/update/v2/latest.json?y=2"},
        {"", "https://example.test:8443/update/v2/latest.json?x=1"},
        {"a:b", "a:b"},                                        // a scheme, however odd
        {"1a:b", "https://example.test:8443/update/v2/1a:b"},  // not a scheme: a path
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qz::platform::redirectTarget(base, c.location), c.expect) << c.location;
    }
    // An address without a path: relative names land in its root.
    EXPECT_EQ(qz::platform::redirectTarget("https://host.test", "x.exe"), "https://host.test/x.exe");
    EXPECT_EQ(qz::platform::redirectTarget("https://host.test?q", "x.exe"), "https://host.test/x.exe");
}

}  // namespace
