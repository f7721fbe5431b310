#include "core/updater/minisign.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace qz::core::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr const char* kNotMinisign = "update signature is not a minisign signature";
constexpr const char* kBadKey = "updater public key is invalid";

void initSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::abort();  // no usable random source or CPU support: nothing can be verified
    });
}

// Decodes standard Base64 that must make exactly `size` bytes.
template <std::size_t N>
bool decodeExactly(std::string_view text, std::array<unsigned char, N>& out) {
    std::vector<unsigned char> buffer(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(buffer.data(), buffer.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    if (end != text.data() + text.size() || length != N) return false;
    std::copy(buffer.begin(), buffer.begin() + N, out.begin());
    return true;
}

// The file's lines without their line ends (LF or CRLF); a final line end is optional.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

Outcome<MinisignPublicKey> keyFromFileText(std::string_view fileText) {
    const auto ls = lines(trimmed(fileText));
    // The key line is the last one; an untrusted comment may come before it.
    if (ls.empty() || ls.size() > 2) return Outcome<MinisignPublicKey>::failure(kBadKey);
    if (ls.size() == 2 && ls[0].substr(0, kUntrusted.size()) != kUntrusted) {
        return Outcome<MinisignPublicKey>::failure(kBadKey);
    }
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
    initSodium();
    text = trimmed(text);
    if (text.substr(0, kUntrusted.size()) == kUntrusted) return keyFromFileText(text);
    // The compiled-in form: the whole file once more in Base64.
    std::vector<unsigned char> buffer(text.size());
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(buffer.data(), buffer.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return Outcome<MinisignPublicKey>::failure(kBadKey);
    }
    return keyFromFileText(std::string_view(reinterpret_cast<const char*>(buffer.data()), length));
}

Outcome<MinisignSignature> parseMinisignSignature(std::string_view text) {
    initSodium();
    using Result = Outcome<MinisignSignature>;
    const auto ls = lines(text);
    // Four lines, perhaps followed by blank ones.
    std::size_t count = ls.size();
    while (count > 4 && ls[count - 1].empty()) --count;
    if (count != 4) return Result::failure(kNotMinisign);
    if (ls[0].substr(0, kUntrusted.size()) != kUntrusted || ls[2].substr(0, kTrusted.size()) != kTrusted) {
        return Result::failure(kNotMinisign);
    }
    std::array<unsigned char, 74> raw{};
    MinisignSignature sig;
    if (!decodeExactly(trimmed(ls[1]), raw) || !decodeExactly(trimmed(ls[3]), sig.globalSignature)) {
        return Result::failure(kNotMinisign);
    }
    std::copy(raw.begin(), raw.begin() + 2, sig.algorithm.begin());
    std::copy(raw.begin() + 2, raw.begin() + 10, sig.keyId.begin());
    std::copy(raw.begin() + 10, raw.end(), sig.signature.begin());
    sig.trustedComment = std::string(ls[2].substr(kTrusted.size()));
    return Result::success(std::move(sig));
}

std::string keyIdText(const std::array<unsigned char, 8>& keyId) {
    std::string out;
    char hex[3];
    for (auto it = keyId.rbegin(); it != keyId.rend(); ++it) {
        std::snprintf(hex, sizeof hex, "%02X", *it);
        out += hex;
    }
    return out;
}

ArtifactHasher::ArtifactHasher() {
    initSodium();
    crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void ArtifactHasher::update(const void* bytes, std::size_t size) {
    crypto_generichash_update(&state_, static_cast<const unsigned char*>(bytes), size);
}

ArtifactDigest ArtifactHasher::finish() {
    ArtifactDigest digest{};
    crypto_generichash_final(&state_, digest.data(), digest.size());
    return digest;
}

std::optional<std::string> checkSignature(const ArtifactDigest& digest, const MinisignSignature& signature,
                                          const MinisignPublicKey& key) {
    initSodium();
    if (signature.algorithm[0] != 'E' || signature.algorithm[1] != 'D') {
        return "update signature uses an unsupported algorithm (only prehashed Ed25519 is accepted)";
    }
    if (signature.keyId != key.keyId) {
        return "update signature was made with another key (" + keyIdText(signature.keyId) + ", expected " +
               keyIdText(key.keyId) + ")";
    }
    if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0) {
        return "update signature does not match the downloaded file";
    }
    std::vector<unsigned char> global(signature.signature.begin(), signature.signature.end());
    global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
    if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0) {
        return "update signature's trusted comment does not match its global signature";
    }
    return std::nullopt;
}

std::optional<std::string> verifyFileSignature(const std::filesystem::path& file, std::string_view signatureText,
                                               std::string_view publicKeyText) {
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
        hasher.update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return "cannot read the downloaded update";
    return checkSignature(hasher.finish(), signature.value(), key.value());
}

}  // namespace qz::core::updater
