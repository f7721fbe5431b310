// The update check's decision from the manifest text.
#include <gtest/gtest.h>

#include "core/updater/update_manifest.h"

namespace {

using qz::core::updater::decideUpdate;

// This is the platform key the tests ask decideUpdate for. The expected error texts further down
// spell it out literally, so the two have to change together.
constexpr const char* kLinux = "linux-x86_64";

// Both arguments are pasted in as they are. `version` lands between quotes without escaping, and
// `platforms` has to be a complete JSON value, because it becomes the value of the "platforms"
// member.
std::string manifest(const std::string& version, const std::string& platforms) {
    return R"({"version":")" + version + R"(","notes":"Faster sync","pub_date":"2026-08-20T10:00:00Z","platforms":)" +
           platforms + "}";
}

// The two entries differ in both url and signature, so picking the wrong platform's entry shows up
// in either field.
const std::string kBothPlatforms = R"({"windows-x86_64":{"url":"https://u.example/w.exe","signature":"W"},)"
                                   R"("linux-x86_64":{"url":"https://u.example/l.run","signature":"L"}})";

TEST(UpdateManifest, ANewerVersionOffersThisPlatformsEntry) {
    // The result has two layers: a failure means the manifest could not be used, while success
    // with an empty optional means there is no update. Hence the test checks ok() first and
    // has_value() second.
    const auto d = decideUpdate(manifest("0.2.70", kBothPlatforms), "0.2.69", kLinux);
    ASSERT_TRUE(d.ok()) << d.error();
    ASSERT_TRUE(d.value().has_value());
    const auto& offer = *d.value();
    EXPECT_EQ(offer.version, "0.2.70");
    EXPECT_EQ(offer.url, "https://u.example/l.run");
    EXPECT_EQ(offer.signature, "L");
    EXPECT_EQ(offer.notes, "Faster sync");
    EXPECT_EQ(offer.date, "2026-08-20T10:00:00Z");

    const auto windows = decideUpdate(manifest("0.2.70", kBothPlatforms), "0.2.69", "windows-x86_64");
    ASSERT_TRUE(windows.ok() && windows.value());
    EXPECT_EQ(windows.value()->url, "https://u.example/w.exe");
}

TEST(UpdateManifest, DateFallsBackToDateAndNotesMayBeAbsent) {
    // Written out by hand because manifest() always adds "pub_date" and "notes", and this case
    // needs both to be missing.
    const std::string text = R"({"version":"0.3.0","date":"2026-09-01","platforms":)" + kBothPlatforms + "}";
    const auto d = decideUpdate(text, "0.2.69", kLinux);
    ASSERT_TRUE(d.ok() && d.value());
    EXPECT_EQ(d.value()->date, "2026-09-01");
    EXPECT_EQ(d.value()->notes, "");
}

TEST(UpdateManifest, AnEqualOlderOrMalformedVersionIsNoUpdateEvenWithoutAnEntry) {
    // 0.2.69-rc.9 is a pre-release of 0.2.69 and so comes before it. "latest", "0.3" and the empty
    // string are not three-part versions, and they count as no update rather than as an error.
    for (const std::string version : {"0.2.69", "0.2.68", "0.2.69-rc.9", "latest", "0.3", ""}) {
        // With "{}" there is no entry for this platform, yet the answer is still a plain "no
        // update". A missing entry is an error only once the version is newer, as the 0.3.0 cases
        // in the next test show.
        for (const std::string& platforms : {kBothPlatforms, std::string("{}")}) {
            const auto d = decideUpdate(manifest(version, platforms), "0.2.69", kLinux);
            ASSERT_TRUE(d.ok()) << version << ": " << d.error();
            EXPECT_FALSE(d.value().has_value()) << version;
        }
    }
    // A version given as a JSON number instead of a string is treated like an unreadable version,
    // not as a broken manifest.
    const auto numeric = decideUpdate(R"({"version":3,"platforms":{}})", "0.2.69", kLinux);
    ASSERT_TRUE(numeric.ok());
    EXPECT_FALSE(numeric.value().has_value());
}

TEST(UpdateManifest, BadManifestsAndEntriesAreClearErrors) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Where a version is present it is 0.3.0, newer than 0.2.69, so the decision gets as far as
    // the platform entry. The last case has an https scheme but no host, and is refused like a
    // wrong scheme.
    const Case cases[] = {
        {"<html>502 Bad Gateway</html>", "update manifest is not valid JSON"},
        {"", "update manifest is not valid JSON"},
        {R"(["0.3.0"])", "update manifest is not a JSON object"},
        {R"({"version":"0.3.0"})", "update manifest has no platforms"},
        {manifest("0.3.0", R"({"windows-x86_64":{"url":"https://u/w","signature":"W"}})"),
         "update manifest has no entry for linux-x86_64"},
        {manifest("0.3.0", R"({"linux-x86_64":"https://u/l"})"), "update manifest has no entry for linux-x86_64"},
        {manifest("0.3.0", R"({"linux-x86_64":{"signature":"L"}})"),
         "update manifest entry for linux-x86_64 has no url"},
        {manifest("0.3.0", R"({"linux-x86_64":{"url":"https://u/l","signature":""}})"),
         "update manifest entry for linux-x86_64 has no signature"},
        {manifest("0.3.0", R"({"linux-x86_64":{"url":"http://u/l.run","signature":"L"}})"),
         "update download refused: not an https URL: http://u/l.run"},
        {manifest("0.3.0", R"({"linux-x86_64":{"url":"file:///tmp/l.run","signature":"L"}})"),
         "update download refused: not an https URL: file:///tmp/l.run"},
        {manifest("0.3.0", R"({"linux-x86_64":{"url":"https:///l.run","signature":"L"}})"),
         "update download refused: not an https URL: https:///l.run"},
    };
    for (const auto& c : cases) {
        const auto d = decideUpdate(c.text, "0.2.69", kLinux);
        ASSERT_FALSE(d.ok()) << c.text;
        EXPECT_EQ(d.error(), c.error) << c.text;
    }
    // The same kind of entry as in the refused cases, but with the scheme in capitals, which has
    // to be accepted.
    const auto upper = decideUpdate(manifest("0.3.0", R"({"linux-x86_64":{"url":"HTTPS://u/l.run","signature":"L"}})"),
                                    "0.2.69", kLinux);
    EXPECT_TRUE(upper.ok() && upper.value()) << "the scheme is case-insensitive";
}

}  // namespace
