// Times the updater's download and signature check of a 100 MB artifact
// against curl + minisign -V on the same file from the same local HTTPS
// server, interleaved, and prints the medians and their ratio (goal <= 1.2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "core/updater/minisign.h"
#include "core/updater/update_download.h"
#include "support/https_test_server.h"
#include "support/minisign_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Takes its own copy to sort, so the caller's vector keeps its order. The vector must not be
// empty. With seven samples the index is 7 / 2 = 3, the fourth smallest; an even count would give
// the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main() {
    if (auto reason = qz::test::HttpsTestServer::unavailableReason()) {
        std::fprintf(stderr, "cannot run: %s\n", reason->c_str());
        return 1;
    }
    // The shell's status is non-zero as soon as either tool is missing, so the run ends before the
    // large artifact is built.
    if (std::system("command -v curl >/dev/null && command -v minisign >/dev/null") != 0) {
        std::fprintf(stderr, "cannot run: curl and minisign are needed for the baseline\n");
        return 1;
    }
    constexpr std::size_t kSize = 100u * 1024 * 1024;
    constexpr int kRounds = 7;

    qz::test::HttpsTestServer server;
    if (!server.running()) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    const fs::path artifact = server.siteRoot() / "artifact.run";
    {
        std::vector<char> bytes(kSize);
        std::mt19937_64 random(42);
        // The fixed seed gives the same bytes on each run. Each step copies eight bytes, and the
        // min would shorten the last copy if kSize were not a multiple of 8.
        for (std::size_t i = 0; i < kSize; i += 8) {
            const auto r = random();
            std::memcpy(bytes.data() + i, &r, std::min<std::size_t>(8, kSize - i));
        }
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written out before it is signed below.
        std::ofstream(artifact, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    qz::test::ThrowawayKey key;
    const std::string signatureText = key.sign(artifact);
    // Parsed once, ahead of the timed rounds, while minisign reads its key and signature files
    // within each timed run.
    const auto publicKey = qz::core::updater::parseUpdaterPublicKey(key.compiledInPublicKey()).value();
    const auto signature = qz::core::updater::parseMinisignSignature(signatureText).value();

    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/qz-bench-update-XXXXXX";
    const fs::path work = ::mkdtemp(pattern);
    qz::test::writeBytes(work / "artifact.minisig", signatureText);
    qz::test::writeBytes(work / "key.pub", key.publicKeyFile());
    const std::string url = server.url("/artifact.run");
    // -f makes curl fail on an HTTP error, and && then skips minisign, so one exit status covers
    // both steps.
    const std::string baseline = "curl -s -f -o '" + (work / "curl.run").string() + "' '" + url +
                                 "' && minisign -V -q -p '" + (work / "key.pub").string() + "' -x '" +
                                 (work / "artifact.minisig").string() + "' -m '" + (work / "curl.run").string() + "'";

    std::vector<double> ours, theirs;
    for (int round = 0; round < kRounds + 1; ++round) {  // the first round warms the page cache and is not counted
        // Deleted before the clock starts, so neither side is timed for it. In the first round
        // there is nothing to delete, which fs::remove does not treat as an error.
        fs::remove(work / "ours.run");
        fs::remove(work / "curl.run");
        auto start = Clock::now();
        const auto got = qz::core::updater::downloadUpdate(url, work / "ours.run", {});
        if (!got.ok()) {
            std::fprintf(stderr, "download failed: %s\n", got.error().c_str());
            return 1;
        }
        // A result here is the reason for refusal; an empty one means the signature matched. The
        // check works from the digest the download returned.
        if (const auto bad = qz::core::updater::checkSignature(got.value().digest, signature, publicKey)) {
            std::fprintf(stderr, "verification failed: %s\n", bad->c_str());
            return 1;
        }
        const double a = secondsSince(start);
        start = Clock::now();
        if (std::system(baseline.c_str()) != 0) {
            std::fprintf(stderr, "baseline failed: %s\n", baseline.c_str());
            return 1;
        }
        const double b = secondsSince(start);
        if (round > 0) {
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    fs::remove_all(work);
    const double o = median(ours), t = median(theirs);
    std::printf("download + verify of %zu MB over local HTTPS, median of %d rounds\n", kSize >> 20, kRounds);
    std::printf("  updater (downloadUpdate + checkSignature): %.3f s\n", o);
    std::printf("  curl + minisign -V:                        %.3f s\n", t);
    // Above 1 the updater is the slower side: 0.60 s against 0.50 s prints 1.20. The goal is only
    // printed and does not affect the exit code.
    std::printf("  ratio: %.2f (goal <= 1.2)\n", o / t);
    return 0;
}
