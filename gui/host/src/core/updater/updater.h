#pragma once
// The updater facility's rules: check the compiled-in endpoint for a newer
// release of this platform, download it into a private folder, verify its
// minisign signature before anything runs, start the installer with its
// update arguments and leave as a full quit does. One update at a time.

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/outcome.h"
#include "core/updater/update_download.h"
#include "core/updater/update_manifest.h"
#include "core/web/manifest_fetch.h"
#include "platform/update_installer.h"

namespace qz::core::updater {

struct UpdaterSettings {
    std::string endpoint;        // the manifest URL, the only one the updater reads
    std::string publicKey;       // the compiled-in minisign public key
    std::string currentVersion;  // the running program's version
    std::string platform = platform::kUpdatePlatform;
    ManifestLimits manifest;  // the check reads the manifest as fetch_latest_manifest does
    DownloadLimits limits;
};

// The updater's reach into the system; the defaults are the real thing.
// Tests replace the installer launch and the leaving.
struct UpdaterSystem {
    std::function<Outcome<std::string>(const std::string& url, const ManifestLimits& limits)> fetchManifest =
        core::fetchManifest;
    std::function<platform::Outcome<std::filesystem::path>()> makePrivateFolder = platform::createPrivateTempFolder;
    std::function<platform::Outcome<platform::Done>(const std::filesystem::path&)> launchInstaller =
        platform::launchUpdateInstaller;
    // Ends the process as a full quit does (stop capture, exit code 0).
    std::function<void()> leave;
};

inline constexpr const char* kUpdateInProgress = "an update is already in progress";

class Updater {
public:
    Updater(UpdaterSettings settings, UpdaterSystem system);
    ~Updater();  // removes a download that was never installed
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // Reads the manifest and offers a strictly newer release, or none. The
    // offer is remembered for the download. Failures: the manifest fetch's
    // texts, and decideUpdate's.
    Outcome<std::optional<UpdateOffer>> check();

    // Downloads the offered `version` and verifies its signature. Any
    // failure removes what was downloaded.
    Outcome<Done> download(const std::string& version, const DownloadListener& onEvent);

    // Starts the downloaded and verified `version`'s installer, then leaves.
    Outcome<Done> install(const std::string& version);

    // Both, as one update.
    Outcome<Done> downloadAndInstall(const std::string& version, const DownloadListener& onEvent);

private:
    struct Downloaded {
        std::string version;
        std::filesystem::path folder;
        std::filesystem::path file;
        std::string signature;
    };
    class Turn;  // the one update that may run

    Outcome<Downloaded> fetchAndVerify(const std::string& version, const DownloadListener& onEvent);
    Outcome<Done> launchAndLeave(const Downloaded& update);
    void keep(Downloaded update);
    static void discard(const std::filesystem::path& folder);

    UpdaterSettings settings_;
    UpdaterSystem system_;
    std::atomic<bool> busy_{false};
    std::mutex mutex_;  // guards offer_ and downloaded_
    std::optional<UpdateOffer> offer_;
    std::optional<Downloaded> downloaded_;
};

}  // namespace qz::core::updater
