#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/build_info.h"
#include "core/config/shell_config.h"
#include "core/updater/minisign.h"
#include "core/web/manifest_fetch.h"
#include "core/web/manifest_url.h"

namespace {

// A file that cannot be opened gives an empty text, which fails to parse. EXPECT records that and
// the caller goes on with a default configuration; ASSERT cannot be used in a function that
// returns a value.
qz::core::ShellConfig builtConfig() {
    std::ifstream in(QZ_SHELL_CONFIG_PATH);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = qz::core::parseShellConfig(text.str());
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return parsed.ok() ? parsed.value() : qz::core::ShellConfig{};
}

}  // namespace

TEST(ShellConfig, CarriesTheIdentityWindowAndPolicy) {
    const auto c = builtConfig();
    EXPECT_EQ(c.productName, "Quorvane Zevovevor");
    EXPECT_EQ(c.identifier, "com.quorvane");
    EXPECT_EQ(c.window.label, "main");
    EXPECT_EQ(c.window.title, "Quorvane Zevovevor");
    EXPECT_EQ(c.window.page, "index.html");
    EXPECT_EQ(c.window.width, 760);
    EXPECT_EQ(c.window.height, 620);
    EXPECT_TRUE(c.window.center);
    EXPECT_EQ(c.windowIcon, "icons/icon-32.png");
    EXPECT_EQ(c.contentSecurityPolicy, "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
    ASSERT_EQ(c.updaterEndpoints.size(), 1u);
    const std::string endpoint = c.updaterEndpoints[0];
    // rfind with start position 0 can match only at the front, so this is a prefix test.
    EXPECT_EQ(endpoint.rfind("https://", 0), 0u) << endpoint;
    // "/update/latest.json" has 19 characters; a shorter endpoint would make the unsigned
    // subtraction below wrap and substr throw.
    ASSERT_GE(endpoint.size(), 19u);
    EXPECT_EQ(endpoint.substr(endpoint.size() - 19), "/update/latest.json") << endpoint;
    // The page's manifest fetch asks the same address as the updater.
    EXPECT_EQ(std::string(qz::core::kManifestUrl), endpoint);
    // The updater's key is a real minisign public key.
    const auto key = qz::core::updater::parseUpdaterPublicKey(c.updaterPubkey);
    EXPECT_TRUE(key.ok()) << c.updaterPubkey;
}

TEST(ShellConfig, GrantsOnlyTheTablesShellCallsToTheMainWindow) {
    const auto c = builtConfig();
    struct Case {
        const char* window;
        const char* call;
        bool granted;
    };
    const Case cases[] = {
        {"main", "app|version", true},
        {"main", "event|listen", true},
        {"main", "notification|notify", true},
        {"main", "updater|check", true},
        {"main", "updater|download_and_install", true},
        {"main", "window|is_visible", true},
        // Calls the page never makes are not granted.
        {"main", "updater|download", false},
        {"main", "updater|install", false},
        {"main", "app|name", false},
        {"main", "event|emit", false},
        {"main", "window|inner_size", false},
        // Exact names only.
        {"main", "App|Version", false},
        {"main", "app|version ", false},
        {"main", "window|show", false},
        {"main", "window|set_focus", false},
        {"main", "window|close", false},
        {"main", "app|show", false},
        {"main", "opener|open_url", false},
        {"main", "dialog|open", false},
        {"other", "app|version", false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(qz::core::isShellCallGranted(c, k.window, k.call), k.granted) << k.window << " " << k.call;
    }
    EXPECT_EQ(qz::core::notAllowedByAcl("window|show"), "Command window|show not allowed by ACL");
    EXPECT_TRUE(qz::core::isShellCall("window|show"));
    EXPECT_FALSE(qz::core::isShellCall("show_window"));
}

TEST(ShellConfig, TheVersionIsTheProjectVersionEverywhere) {
    // CMake's project VERSION is the one place the version is written; the
    // configuration, the build facts and the manifest's user agent take it.
    const std::string project = QZ_PROJECT_VERSION;
    EXPECT_EQ(builtConfig().version, project);
    EXPECT_EQ(std::string(qz::core::kVersion), project);
    EXPECT_EQ(qz::core::userAgent(), "QuorvaneZevovevor/" + project);
}

TEST(ShellConfig, RejectsABrokenFileAndKeysNothingReads) {
    EXPECT_FALSE(qz::core::parseShellConfig("not json").ok());
    EXPECT_FALSE(qz::core::parseShellConfig(R"({"identity": {}})").ok());

    std::ifstream in(QZ_SHELL_CONFIG_PATH);
    const auto built = nlohmann::json::parse(in);
    struct Case {
        const char* section;
        const char* key;
        const char* error;
    };
    const Case cases[] = {
        {"window", "visible", "shell configuration: unknown key window.visible"},
        {"page", "globalApi", "shell configuration: unknown key page.globalApi"},
        {nullptr, "resources", "shell configuration: unknown key resources"},
        // The grants are the shell call table's; a list here would be read by nothing.
        {"permissions", "granted", "shell configuration: unknown key permissions.granted"},
    };
    for (const auto& k : cases) {
        auto doc = built;
        (k.section ? doc[k.section] : doc)[k.key] = true;
        const auto parsed = qz::core::parseShellConfig(doc.dump());
        ASSERT_FALSE(parsed.ok()) << k.key;
        EXPECT_EQ(parsed.error(), k.error);
    }
    EXPECT_TRUE(qz::core::parseShellConfig(built.dump()).ok());
}
