// Update signatures: real minisign signatures from a throw-away key, and the
// ways a download or its signature can be wrong.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/updater/minisign.h"
#include "core/updater/release_comment.h"
#include "support/minisign_fixture.h"

namespace {

namespace fs = std::filesystem;
using qz::core::updater::parseMinisignSignature;
using qz::core::updater::parseUpdaterPublicKey;
using qz::core::updater::verifyFileSignature;
using qz::test::readBytes;
using qz::test::ThrowawayKey;
using qz::test::writeBytes;

// Each test gets a fresh folder holding one 200000-byte artifact, and signs it with keys it makes
// itself. Without the minisign tool the tests are skipped rather than failed.
class MinisignTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ThrowawayKey::available()) GTEST_SKIP() << "minisign is not installed";
        dir_ = qz::test::freshTempFolder("qz-signed-");
        artifact_ = dir_ / "installer.run";
        std::string bytes;
        // A fixed pattern keeps the artifact the same on every run: i = 1 gives 7919 & 0xff = 239
        // and i = 2 gives 222. The largest product, 199999 * 7919, still fits a 32-bit int.
        for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>((i * 7919) & 0xff));
        writeBytes(artifact_, bytes);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when dir_ is still empty. The error_code
        // overload reports a problem through `ec` instead of throwing.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path artifact_;
};

TEST_F(MinisignTest, ASignatureFromTheKeyOverTheSameBytesHolds) {
    ThrowawayKey key;
    const std::string signature = key.sign(artifact_);
    // An empty optional means the signature holds; otherwise it carries the reason for the
    // refusal.
    EXPECT_EQ(verifyFileSignature(artifact_, signature, key.compiledInPublicKey()), std::nullopt);
    // The key file's own text is accepted as well as the compiled-in form.
    EXPECT_EQ(verifyFileSignature(artifact_, signature, key.publicKeyFile()), std::nullopt);
}

TEST_F(MinisignTest, EveryWayOfBeingWrongIsRefusedWithItsReason) {
    ThrowawayKey key;
    ThrowawayKey stranger;
    const std::string good = key.sign(artifact_);
    const std::string pub = key.compiledInPublicKey();

    // One flipped byte in the middle, and a file cut short by one byte.
    std::string bytes = readBytes(artifact_);
    // Both copies live in dir_, so TearDown removes them together with the artifact.
    const fs::path tampered = dir_ / "tampered.run", truncated = dir_ / "truncated.run";
    std::string flipped = bytes;
    // This changes one bit of byte 100000 and leaves the length alone, so comparing sizes could
    // not detect it.
    flipped[flipped.size() / 2] ^= 0x01;
    writeBytes(tampered, flipped);
    writeBytes(truncated, bytes.substr(0, bytes.size() - 1));

    // The trusted comment changed after signing (the global signature no longer covers it).
    std::string relabelled = good;
    // 29 is the length of the text being searched for: 17 for "trusted comment: " and 12 for
    // "release test". It relies on sign() writing exactly that comment; if it were not found,
    // replace() would throw std::out_of_range.
    relabelled.replace(relabelled.find("trusted comment: release test"), 29, "trusted comment: release 9.9.9");

    // The refusal for a foreign key names both key ids, so the expected text has to be built from
    // the keys generated in this run.
    const std::string expectedKey = qz::core::updater::keyIdText(parseUpdaterPublicKey(pub).value().keyId);
    const std::string strangerKey = qz::core::updater::keyIdText(
        parseUpdaterPublicKey(stranger.compiledInPublicKey()).value().keyId);

    struct Case {
        const char* what;
        fs::path file;
        std::string signature;
        std::string error;
    };
    // Each case spoils one thing and leaves the rest genuine. The "signature line cut" case keeps
    // the first line and 19 characters of the second, then continues at "\ntrusted"; the leading
    // newline keeps that search from matching inside "untrusted" on the first line.
    const Case cases[] = {
        {"tampered artifact", tampered, good, "update signature does not match the downloaded file"},
        {"truncated artifact", truncated, good, "update signature does not match the downloaded file"},
        {"signed by another key", artifact_, stranger.sign(artifact_),
         "update signature was made with another key (" + strangerKey + ", expected " + expectedKey + ")"},
        {"trusted comment changed", artifact_, relabelled,
         "update signature's trusted comment does not match its global signature"},
        {"legacy (not prehashed) signature", artifact_, key.sign(artifact_, true),
         "update signature uses an unsupported algorithm (only prehashed Ed25519 is accepted)"},
        {"not a signature at all", artifact_, "<html>Not Found</html>", "update signature is not a minisign signature"},
        {"empty signature", artifact_, "", "update signature is not a minisign signature"},
        {"signature line cut", artifact_, good.substr(0, good.find('\n') + 20) + good.substr(good.find("\ntrusted")),
         "update signature is not a minisign signature"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after one fails, and c.what tells
    // which one it was.
    for (const auto& c : cases) {
        EXPECT_EQ(verifyFileSignature(c.file, c.signature, pub), std::optional<std::string>(c.error)) << c.what;
    }
}

TEST_F(MinisignTest, AReleaseSignatureHoldsAndNamesItsReleaseOnly) {
    ThrowawayKey key;
    const std::string signature = key.signRelease(artifact_, "1.4.0", "windows-x86_64");
    // The signature is checked before its comment is read, since the comment means something only
    // when the signature over it holds.
    ASSERT_EQ(verifyFileSignature(artifact_, signature, key.compiledInPublicKey()), std::nullopt);
    const std::string comment = parseMinisignSignature(signature).value().trustedComment;
    // One genuine signature is held against three offers. Only the offer with both the same
    // version and the same platform passes; each of the others differs in a single field, and the
    // error names that field.
    const struct {
        const char* version;
        const char* platform;
        std::optional<std::string> error;
    } cases[] = {
        {"1.4.0", "windows-x86_64", std::nullopt},
        {"1.4.1", "windows-x86_64", "update signature is for version 1.4.0, not the offered 1.4.1"},
        {"1.4.0", "linux-x86_64", "update signature is for platform windows-x86_64, not linux-x86_64"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qz::core::updater::checkReleaseComment(comment, c.version, c.platform), c.error)
            << c.version << " " << c.platform;
    }
}

TEST_F(MinisignTest, SignatureFilesWithWindowsLineEndsAreRead) {
    ThrowawayKey key;
    std::string crlf;
    for (char ch : key.sign(artifact_)) {
        // Every "\n" becomes "\r\n", including the one after the trusted comment. The global
        // signature covers that comment, so a "\r" counted as part of it would make the check
        // fail.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    EXPECT_EQ(verifyFileSignature(artifact_, crlf, key.compiledInPublicKey()), std::nullopt);
}

TEST(MinisignKey, AKeyThatIsNotAMinisignPublicKeyIsInvalid) {
    // Empty text, text that is not base64, base64 that is no key, and the key file's two-line form
    // with far too short a key line all end in the same error.
    for (const char* text : {"", "not base64 at all!", "dW50cnVzdGVkIGNvbW1lbnQ6IG5vdGhpbmc=",
                             "untrusted comment: minisign public key 1\nRWQ=\n"}) {
        const auto key = parseUpdaterPublicKey(text);
        ASSERT_FALSE(key.ok()) << text;
        EXPECT_EQ(key.error(), "updater public key is invalid");
    }
}

}  // namespace
