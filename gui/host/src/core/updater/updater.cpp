/*
 * Runs an update from offer to installer start and owns the downloaded folder on the way. check
 * stores an offer, download fetches and verifies it and keeps the result, and install launches
 * that; downloadAndInstall does both in one go. The busy flag admits one download or install at a
 * time, while the mutex covers just the stored offer and download and is not held across network
 * work. check takes no turn, so the offer can change while a download runs.
 */
#include "core/updater/updater.h"

#include <utility>

#include "core/updater/minisign.h"
#include "core/updater/release_comment.h"

namespace qz::core::updater {

// Holds the updater's single turn for one operation. Whoever finds it taken
// is refused; an install that started keeps it for good, as the process is
// on its way out.
class Updater::Turn {
public:
    explicit Turn(std::atomic<bool>& busy) : busy_(busy) {
        bool expected = false;
        // Flips false to true in one step, so of two callers arriving together only one gets the
        // turn.
        held_ = busy_.compare_exchange_strong(expected, true);
    }
    ~Turn() {
        // A refused caller must not clear the flag, since it belongs to the operation still
        // running.
        if (held_ && !keep_) busy_.store(false);
    }
    bool held() const { return held_; }
    void keepForever() { keep_ = true; }

private:
    std::atomic<bool>& busy_;
    bool held_ = false;
    bool keep_ = false;
};

Updater::Updater(UpdaterSettings settings, UpdaterSystem system)
    : settings_(std::move(settings)), system_(std::move(system)) {}

Updater::~Updater() {
    // Takes no lock, so no other call on this object may still be running.
    if (downloaded_) discard(downloaded_->folder);
}

void Updater::discard(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing, which matters in the
    // destructor. The error is dropped, and what could not be removed stays on disk.
    std::filesystem::remove_all(folder, ec);
}

Outcome<std::optional<UpdateOffer>> Updater::check() {
    using Result = Outcome<std::optional<UpdateOffer>>;
    const auto manifest = system_.fetchManifest(settings_.endpoint, settings_.manifest);
    if (!manifest.ok()) return Result::failure(manifest.error());
    auto decision = decideUpdate(manifest.value(), settings_.currentVersion, settings_.platform);
    if (!decision.ok()) return decision;
    std::lock_guard lock(mutex_);
    // A check that finds nothing newer clears the earlier offer; one that failed has returned
    // above and leaves it in place.
    offer_ = decision.value();
    return decision;
}

Outcome<Updater::Downloaded> Updater::fetchAndVerify(const std::string& version, const DownloadListener& onEvent) {
    using Result = Outcome<Downloaded>;
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the rest works on one offer even if check replaces it meanwhile.
        offer = offer_;
    }
    if (!offer || offer->version != version) {
        return Result::failure("no update " + version + " is on offer: check for updates first");
    }
    // Key and signature are read before a byte is downloaded: a signature
    // that cannot be checked is refused at once.
    const auto key = parseUpdaterPublicKey(settings_.publicKey);
    if (!key.ok()) return Result::failure(key.error());
    const auto signature = parseMinisignSignature(offer->signature);
    if (!signature.ok()) return Result::failure(signature.error());

    const auto folder = system_.makePrivateFolder();
    if (!folder.ok()) return Result::failure("cannot make a private folder for the update: " + folder.error());
    Downloaded update{version, folder.value(), folder.value() / platform::kUpdateInstallerName, offer->signature};

    // Each failure from here on has to remove the folder, as no member records its path yet.
    const auto file = downloadUpdate(offer->url, update.file, onEvent, settings_.limits);
    if (!file.ok()) {
        discard(update.folder);
        return Result::failure(file.error());
    }
    // Uses the digest taken while the bytes arrived, so the file is not read again at this point.
    if (const auto bad = checkSignature(file.value().digest, signature.value(), key.value())) {
        discard(update.folder);
        return Result::failure(*bad);
    }
    // A genuine signature proves who made the file, its comment which release
    // it is: an older release served under a newer number is a rollback.
    if (const auto bad = checkReleaseComment(signature.value().trustedComment, version, settings_.platform)) {
        discard(update.folder);
        return Result::failure(*bad);
    }
    return Result::success(std::move(update));
}

void Updater::keep(Downloaded update) {
    std::lock_guard lock(mutex_);
    // One download is kept at a time; the earlier folder goes now, because its path is lost once
    // downloaded_ is replaced.
    if (downloaded_) discard(downloaded_->folder);
    downloaded_ = std::move(update);
}

Outcome<Done> Updater::launchAndLeave(const Downloaded& update) {
    if (const auto launched = system_.launchInstaller(update.file); !launched.ok()) {
        discard(update.folder);
        return Outcome<Done>::failure("failed to launch the update installer: " + launched.error());
    }
    // The folder stays, as the installer was started from it. leave may be unset or may return, so
    // success is still reported and the callers then hold on to the turn.
    if (system_.leave) system_.leave();
    return Outcome<Done>::success(Done{});
}

Outcome<Done> Updater::download(const std::string& version, const DownloadListener& onEvent) {
    Turn turn(busy_);
    if (!turn.held()) return Outcome<Done>::failure(kUpdateInProgress);
    auto update = fetchAndVerify(version, onEvent);
    if (!update.ok()) return Outcome<Done>::failure(update.error());
    keep(std::move(update.value()));
    return Outcome<Done>::success(Done{});
}

Outcome<Done> Updater::install(const std::string& version) {
    Turn turn(busy_);
    if (!turn.held()) return Outcome<Done>::failure(kUpdateInProgress);
    std::optional<Downloaded> update;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock, so the destructor no longer removes a folder the installer may
        // be running from. A failure after this point means downloading again, while a version
        // that does not match leaves the kept download alone.
        if (downloaded_ && downloaded_->version == version) update = std::exchange(downloaded_, std::nullopt);
    }
    if (!update) return Outcome<Done>::failure("update " + version + " has not been downloaded");
    // The file waited in its private folder since the download: checked once
    // more right before it runs.
    if (const auto bad = verifyFileSignature(update->file, update->signature, settings_.publicKey)) {
        discard(update->folder);
        return Outcome<Done>::failure(*bad);
    }
    auto launched = launchAndLeave(*update);
    // Kept only after a successful launch; after a failure the turn is freed for another try.
    if (launched.ok()) turn.keepForever();
    return launched;
}

Outcome<Done> Updater::downloadAndInstall(const std::string& version, const DownloadListener& onEvent) {
    Turn turn(busy_);
    if (!turn.held()) return Outcome<Done>::failure(kUpdateInProgress);
    auto update = fetchAndVerify(version, onEvent);
    if (!update.ok()) return Outcome<Done>::failure(update.error());
    // Goes straight to the launch without passing through downloaded_, so a download kept earlier
    // is left as it was.
    auto launched = launchAndLeave(update.value());
    if (launched.ok()) turn.keepForever();
    return launched;
}

}  // namespace qz::core::updater
