/*
 * Checks the shell configuration file named by the build against the values the rest of the host
 * relies on. The file is parsed afresh for each test that needs it, then compared with fixed
 * values, with constants compiled into the host and with the table of permitted shell calls. A
 * change to the version, endpoint or grants therefore has to be made here as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/manifest_url.h"
#include "core/shell_config.h"
#include "core/updater/minisign.h"

namespace {

qz::core::ShellConfig builtConfig() {
    std::ifstream in(QZ_SHELL_CONFIG_PATH);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = qz::core::parseShellConfig(text.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    // A parse failure is recorded above without stopping the test, so a default config is returned
    // rather than reading a value that is not there.
    return parsed.ok() ? parsed.value() : qz::core::ShellConfig{};
}

}  // namespace

TEST(ShellConfig, CarriesTheIdentityWindowAndPolicy) {
    const auto c = builtConfig();
    EXPECT_EQ(c.productName, "Quorvane Zevovevor");
    EXPECT_EQ(c.version, "0.2.69");
    EXPECT_EQ(c.identifier, "com.quorvane");
    EXPECT_EQ(c.window.label, "main");
    EXPECT_EQ(c.window.title, "Quorvane Zevovevor");
    EXPECT_EQ(c.window.page, "index.html");
    EXPECT_EQ(c.window.width, 760);
    EXPECT_EQ(c.window.height, 620);
    EXPECT_FALSE(c.window.visible);
    EXPECT_FALSE(c.window.focus);
    EXPECT_EQ(c.contentSecurityPolicy, "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
    // This has to stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(c.updaterEndpoints.size(), 1u);
    const std::string endpoint = c.updaterEndpoints[0];
    EXPECT_EQ(endpoint.rfind("https://", 0), 0u) << endpoint;
    // "/update/latest.json" is 19 characters long. A shorter endpoint would make the unsigned
    // subtraction below wrap around.
    ASSERT_GE(endpoint.size(), 19u);
    EXPECT_EQ(endpoint.substr(endpoint.size() - 19), "/update/latest.json") << endpoint;
    // The page's manifest fetch asks the same address as the updater.
    EXPECT_EQ(std::string(qz::core::kManifestUrl), endpoint);
    // The updater's key is a real minisign public key; the host names itself
    // to the update server with the version it reports.
    const auto key = qz::core::updater::parseUpdaterPublicKey(c.updaterPubkey);
    EXPECT_TRUE(key.ok()) << c.updaterPubkey;
    EXPECT_EQ(std::string(qz::core::kUserAgent), "QuorvaneZevovevor/" + c.version);
    EXPECT_EQ(c.resources, std::vector<std::string>{"daemon/quorvane-daemon.exe"});
}

TEST(ShellConfig, GrantsOnlyTheListedShellCallsToTheMainWindow) {
    const auto c = builtConfig();
    struct Case { const char* window; const char* call; bool granted; };
    const Case cases[] = {
        {"main", "app|version", true},
        {"main", "event|listen", true},
        {"main", "notification|notify", true},
        {"main", "updater|check", true},
        {"main", "updater|download", true},
        {"main", "updater|install", true},
        {"main", "updater|download_and_install", true},
        {"main", "window|is_visible", true},
        {"main", "window|show", false},
        {"main", "window|set_focus", false},
        {"main", "window|close", false},
        {"main", "app|show", false},
        {"main", "opener|open_url", false},
        {"main", "dialog|open", false},
        {"other", "app|version", false},
    };
    // Grants depend on window and call together: app|version is allowed for main but refused for
    // other.
    for (const auto& k : cases) {
        EXPECT_EQ(qz::core::isShellCallGranted(c, k.window, k.call), k.granted) << k.window << " " << k.call;
    }
    EXPECT_EQ(qz::core::notAllowedByAcl("window|show"), "Command window|show not allowed by ACL");
    // This looks at the form of the name, not at permission: window|show is a shell call even
    // though main may not use it.
    EXPECT_TRUE(qz::core::isShellCall("window|show"));
    EXPECT_FALSE(qz::core::isShellCall("show_window"));
}

TEST(ShellConfig, RejectsABrokenFile) {
    EXPECT_FALSE(qz::core::parseShellConfig("not json").ok());
    // Well-formed JSON is not enough; an empty identity object is refused too.
    EXPECT_FALSE(qz::core::parseShellConfig(R"({"identity": {}})").ok());
}
