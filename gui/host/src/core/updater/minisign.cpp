/*
 * Turns minisign key and signature texts into fixed-size fields and decides whether a signature
 * holds for a file. verifyFileSignature runs the whole path: it parses both texts, feeds the file
 * through ArtifactHasher in chunks and gives the digest to checkSignature, which verifies twice
 * with the same key, first the digest and then the signature with its comment. Parsers and checks
 * report failure as text, while a library that cannot be used aborts the process. The functions
 * that lead into libgcrypt run initCrypto first.
 */
#include "core/updater/minisign.h"

#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "core/updater/base64.h"

namespace qz::core::updater {
namespace {

// The trailing space is part of both prefixes, so a line without it is refused and the stored
// trusted comment begins right after it.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr const char* kNotMinisign = "update signature is not a minisign signature";
constexpr const char* kBadKey = "updater public key is invalid";

// The library is initialised once per process, without secure memory: only
// public keys and signatures pass through it.
void initCrypto() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Other code in the process may have finished the initialisation already; its settings are
        // then left alone. Otherwise the version check has to come first, since it also sets up
        // the library's internals.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            if (!gcry_check_version(GCRYPT_VERSION)) std::abort();  // older library than built against
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

// Decodes standard Base64 that must make exactly `N` bytes.
template <std::size_t N>
bool decodeExactly(std::string_view text, std::array<unsigned char, N>& out) {
    // The size is checked before the copy, so out is never overrun and stays untouched on failure.
    const auto bytes = decodeBase64(text);
    if (!bytes || bytes->size() != N) return false;
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return true;
}

// Ed25519 (RFC 8032, pure) over `message`: true when `signature` holds for `key`.
bool ed25519Verifies(const std::array<unsigned char, 64>& signature, const unsigned char* message, std::size_t size,
                     const std::array<unsigned char, 32>& key) {
    // All three start as null so that the releases below work whichever build fails first.
    gcry_sexp_t keySexp = nullptr, sigSexp = nullptr, dataSexp = nullptr;
    bool holds = false;
    // Each %b takes two arguments, a length as int and then a pointer, hence the casts. The 64
    // signature bytes are split in half: r is the first 32 and s the last 32.
    if (gcry_sexp_build(&keySexp, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        static_cast<int>(key.size()), key.data()) == 0 &&
        gcry_sexp_build(&sigSexp, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                        signature.data() + 32) == 0 &&
        gcry_sexp_build(&dataSexp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(size), message) == 0) {
        holds = gcry_pk_verify(sigSexp, dataSexp, keySexp) == 0;
    }
    gcry_sexp_release(keySexp);
    gcry_sexp_release(sigSexp);
    gcry_sexp_release(dataSexp);
    return holds;
}

// The file's lines without their line ends (LF or CRLF); a final line end is optional.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // Without a line feed nl is npos and substr takes the rest. "a\r\nb\n" gives "a" and "b",
        // while "a\n\n" gives "a" and an empty line.
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

Outcome<MinisignPublicKey> keyFromFileText(std::string_view fileText) {
    const auto ls = lines(trimmed(fileText));
    // The key line is the last one; an untrusted comment may come before it.
    if (ls.empty() || ls.size() > 2) return Outcome<MinisignPublicKey>::failure(kBadKey);
    if (ls.size() == 2 && ls[0].substr(0, kUntrusted.size()) != kUntrusted) {
        return Outcome<MinisignPublicKey>::failure(kBadKey);
    }
    // 42 bytes: 2 for the algorithm, 8 for the key id, 32 for the key. The key is marked "Ed",
    // although checkSignature asks for "ED" in the signature.
    std::array<unsigned char, 42> raw{};
    if (!decodeExactly(trimmed(ls.back()), raw) || raw[0] != 'E' || raw[1] != 'd') {
        return Outcome<MinisignPublicKey>::failure(kBadKey);
    }
    MinisignPublicKey key;
    std::copy(raw.begin() + 2, raw.begin() + 10, key.keyId.begin());
    std::copy(raw.begin() + 10, raw.end(), key.key.begin());
    return Outcome<MinisignPublicKey>::success(key);
}

}  // namespace

Outcome<MinisignPublicKey> parseUpdaterPublicKey(std::string_view text) {
    initCrypto();
    text = trimmed(text);
    // The space and colon of the comment prefix cannot occur in Base64, so the two accepted forms
    // cannot be mistaken for each other.
    if (text.substr(0, kUntrusted.size()) == kUntrusted) return keyFromFileText(text);
    // The compiled-in form: the whole file once more in Base64.
    const auto fileText = decodeBase64(text);
    if (!fileText) return Outcome<MinisignPublicKey>::failure(kBadKey);
    return keyFromFileText(*fileText);
}

Outcome<MinisignSignature> parseMinisignSignature(std::string_view text) {
    initCrypto();
    using Result = Outcome<MinisignSignature>;
    const auto ls = lines(text);
    // Four lines, perhaps followed by blank ones.
    std::size_t count = ls.size();
    while (count > 4 && ls[count - 1].empty()) --count;
    // Only blank lines at the end are forgiven; one before or between the four shifts the others
    // and fails here or at the prefixes.
    if (count != 4) return Result::failure(kNotMinisign);
    if (ls[0].substr(0, kUntrusted.size()) != kUntrusted || ls[2].substr(0, kTrusted.size()) != kTrusted) {
        return Result::failure(kNotMinisign);
    }
    // 74 bytes: 2 for the algorithm, 8 for the key id, 64 for the signature.
    std::array<unsigned char, 74> raw{};
    MinisignSignature sig;
    if (!decodeExactly(trimmed(ls[1]), raw) || !decodeExactly(trimmed(ls[3]), sig.globalSignature)) {
        return Result::failure(kNotMinisign);
    }
    // The algorithm is stored as it stands; checkSignature is where anything but "ED" is refused.
    std::copy(raw.begin(), raw.begin() + 2, sig.algorithm.begin());
    std::copy(raw.begin() + 2, raw.begin() + 10, sig.keyId.begin());
    std::copy(raw.begin() + 10, raw.end(), sig.signature.begin());
    // Not trimmed, because the global signature is checked over these exact bytes; a lost blank
    // would make it fail.
    sig.trustedComment = std::string(ls[2].substr(kTrusted.size()));
    return Result::success(std::move(sig));
}

std::string keyIdText(const std::array<unsigned char, 8>& keyId) {
    std::string out;
    char hex[3];
    // Goes from the last byte to the first: the bytes 01 02 03 04 05 06 07 08 print as
    // 0807060504030201.
    for (auto it = keyId.rbegin(); it != keyId.rend(); ++it) {
        std::snprintf(hex, sizeof hex, "%02X", *it);
        out += hex;
    }
    return out;
}

ArtifactHasher::ArtifactHasher() {
    initCrypto();
    gcry_md_hd_t handle = nullptr;
    // Fails only when the library lacks BLAKE2b: nothing could be verified.
    if (gcry_md_open(&handle, GCRY_MD_BLAKE2B_512, 0) != 0) std::abort();
    handle_ = handle;
}

// The object owns the context alone, since copying is deleted, so it is closed exactly once.
ArtifactHasher::~ArtifactHasher() { gcry_md_close(static_cast<gcry_md_hd_t>(handle_)); }

void ArtifactHasher::update(const void* bytes, std::size_t size) {
    gcry_md_write(static_cast<gcry_md_hd_t>(handle_), bytes, size);
}

ArtifactDigest ArtifactHasher::finish() {
    ArtifactDigest digest{};
    // Reading finalises the hash, so no update may follow. The returned bytes belong to the
    // context and are copied out before it can be closed.
    const unsigned char* value = gcry_md_read(static_cast<gcry_md_hd_t>(handle_), GCRY_MD_BLAKE2B_512);
    std::copy(value, value + digest.size(), digest.begin());
    return digest;
}

std::optional<std::string> checkSignature(const ArtifactDigest& digest, const MinisignSignature& signature,
                                          const MinisignPublicKey& key) {
    initCrypto();
    if (signature.algorithm[0] != 'E' || signature.algorithm[1] != 'D') {
        return "update signature uses an unsupported algorithm (only prehashed Ed25519 is accepted)";
    }
    // Compared before any cryptography, so that a signature from another key gets its own message
    // with both ids instead of a plain mismatch.
    if (signature.keyId != key.keyId) {
        return "update signature was made with another key (" + keyIdText(signature.keyId) + ", expected " +
               keyIdText(key.keyId) + ")";
    }
    if (!ed25519Verifies(signature.signature, digest.data(), digest.size(), key.key)) {
        return "update signature does not match the downloaded file";
    }
    // The second signed message is the 64 signature bytes followed directly by the comment: a
    // comment of 50 bytes makes 114. This ties the comment to this one signature.
    std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (!ed25519Verifies(signature.globalSignature, global.data(), global.size(), key.key)) {
        return "update signature's trusted comment does not match its global signature";
    }
    return std::nullopt;
}

std::optional<std::string> verifyFileSignature(const std::filesystem::path& file, std::string_view signatureText,
                                               std::string_view publicKeyText) {
    // Both texts are parsed before the file is opened, so a malformed key or signature is reported
    // without reading the download.
    const auto key = parseUpdaterPublicKey(publicKeyText);
    if (!key.ok()) return key.error();
    const auto signature = parseMinisignSignature(signatureText);
    if (!signature.ok()) return signature.error();
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read the downloaded update";
    ArtifactHasher hasher;
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // gcount is used because the last read usually comes up short: 70000 bytes arrive as 65536
        // and 4464. An exact multiple of the buffer ends with a read of 0 bytes.
        hasher.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail but not bad, so bad tells a read error from a normal end.
    // Without it a partly read file would be reported as a signature mismatch.
    if (in.bad()) return "cannot read the downloaded update";
    return checkSignature(hasher.finish(), signature.value(), key.value());
}

}  // namespace qz::core::updater
