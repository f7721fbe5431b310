#pragma once
// Throw-away minisign key pairs and real signatures for the updater tests,
// made with Debian's minisign program in a private temporary folder.

#include <sodium.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace qz::test {

class ThrowawayKey {
public:
    static bool available() { return std::filesystem::exists("/usr/bin/minisign"); }

    ThrowawayKey() {
        char pattern[] = "/tmp/qz-minisign-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        run("minisign -G -W -p " + q(dir_ / "key.pub") + " -s " + q(dir_ / "key.sec") + " >/dev/null 2>&1");
    }
    ~ThrowawayKey() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ThrowawayKey(const ThrowawayKey&) = delete;
    ThrowawayKey& operator=(const ThrowawayKey&) = delete;

    // The public-key file's text, and the compiled-in form (that text once more in Base64).
    std::string publicKeyFile() const { return readBytes(dir_ / "key.pub"); }
    std::string compiledInPublicKey() const {
        const std::string text = publicKeyFile();
        std::vector<char> out(sodium_base64_encoded_len(text.size(), sodium_base64_VARIANT_ORIGINAL));
        sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        return std::string(out.data());
    }

    // Signs `file` (prehashed, or in the legacy format) with `trustedComment`
    // and answers the signature file's text.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trustedComment = "release test") const {
        const auto sig = dir_ / "out.minisig";
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + q(dir_ / "key.sec") + " -x " + q(sig) +
            " -t " + q(trustedComment) + " -m " + q(file) + " >/dev/null 2>&1");
        return readBytes(sig);
    }
    // Signs `file` as the release script signs a release of `version` for `platform`.
    std::string signRelease(const std::filesystem::path& file, const std::string& version,
                            const std::string& platform = "linux-x86_64") const {
        return sign(file, false, "Quorvane Zevovevor version:" + version + " platform:" + platform);
    }

private:
    static std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign failed: " + command);
    }
    std::filesystem::path dir_;
};

}  // namespace qz::test
