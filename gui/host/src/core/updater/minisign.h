#pragma once
// Minisign signatures of update installers, checked with libgcrypt (the same
// library and code on Linux and Windows). Only the prehashed algorithm ("ED": Ed25519 over the BLAKE2b-512 hash of the
// file) is accepted; the signature's key id must be the public key's; the global signature over the signature and its
// trusted comment must hold too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"

namespace qz::core::updater {

struct MinisignPublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

struct MinisignSignature {
    std::array<unsigned char, 2> algorithm{};
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;  // the text after "trusted comment: "
    std::array<unsigned char, 64> globalSignature{};
};

using ArtifactDigest = std::array<unsigned char, 64>;

// The updater's public key as compiled in: the minisign public-key file (a
// comment line, then the key line in Base64) encoded once more in Base64.
// The file's own text is accepted as well. Fails with "updater public key is
// invalid".
Outcome<MinisignPublicKey> parseUpdaterPublicKey(std::string_view text);

// A minisign signature file's text: "untrusted comment: ...", the signature
// line, "trusted comment: ...", the global signature line. Fails with
// "update signature is not a minisign signature".
Outcome<MinisignSignature> parseMinisignSignature(std::string_view text);

// The key id as minisign prints it (upper-case hex of the little-endian number).
std::string keyIdText(const std::array<unsigned char, 8>& keyId);

// BLAKE2b-512 over the artifact's bytes, fed as they arrive.
class ArtifactHasher {
public:
    ArtifactHasher();
    ~ArtifactHasher();
    ArtifactHasher(const ArtifactHasher&) = delete;
    ArtifactHasher& operator=(const ArtifactHasher&) = delete;
    void update(const void* bytes, std::size_t size);
    ArtifactDigest finish();

private:
    void* handle_ = nullptr;  // the library's hash context (gcry_md_hd_t)
};

// Checks a parsed signature against the artifact's digest. Nullopt when it
// holds; otherwise the reason: "update signature uses an unsupported
// algorithm (only prehashed Ed25519 is accepted)", "update signature was made
// with another key ({id}, expected {id})", "update signature does not match
// the downloaded file", "update signature's trusted comment does not match
// its global signature".
std::optional<std::string> checkSignature(const ArtifactDigest& digest, const MinisignSignature& signature,
                                          const MinisignPublicKey& key);

// Parses both texts and checks the file at `file` (read in full). Nullopt
// when the signature holds; otherwise the first failure's text.
std::optional<std::string> verifyFileSignature(const std::filesystem::path& file, std::string_view signatureText,
                                               std::string_view publicKeyText);

}  // namespace qz::core::updater
