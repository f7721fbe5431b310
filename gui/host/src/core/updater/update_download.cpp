#include "core/updater/update_download.h"

#include "core/updater/update_manifest.h"
#include "core/web/http_client.h"
#include "platform/file_io.h"

namespace qz::core::updater {
namespace {

using Clock = std::chrono::steady_clock;

// Takes the final response's body into the file and the hash, and tells the
// listener how far it got.
class DownloadReceiver : public platform::HttpsReceiver {
public:
    // Keeps references to the file, the listener and the limits, so all three must outlive the
    // receiver.
    DownloadReceiver(platform::NewFile& file, const DownloadListener& onEvent, const DownloadLimits& limits)
        : file_(file), onEvent_(onEvent), limits_(limits), watch_(limits.timeouts) {}

    bool onResponse(long status, std::optional<std::uint64_t> contentLength) override {
        status_ = status;
        contentLength_ = contentLength;
        if (!http::isSuccess(status)) return false;  // stop: the status decides
        if (contentLength && *contentLength > limits_.maxBytes) {
            tooLarge_ = true;
            return false;  // stop before a byte of the body arrives
        }
        start();
        return true;
    }

    bool onBody(const char* data, std::size_t size) override {
        // Tested before the write, so the chunk that would cross the limit never reaches the file.
        // This also covers a response that gave no length or sends more than it gave.
        if (received_ + size > limits_.maxBytes) {
            tooLarge_ = true;
            return false;
        }
        if (auto wrote = file_.write({data, size}); !wrote.ok()) {
            writeError_ = wrote.error().text;
            return false;
        }
        // Hashed and counted only after the write succeeded, so a chunk that failed to write is in
        // neither the digest nor the total.
        hasher_.update(data, size);
        received_ += size;
        unreported_ += size;
        // The chunk that arrives once the interval has passed reports the earlier ones too: with
        // 50 ms, chunks of 1000, 1000 and 500 bytes at 10, 30 and 60 ms after the start give one
        // event of 2500.
        if (Clock::now() - lastReport_ >= limits_.progressInterval) flushProgress();
        return true;
    }

    bool onTick(std::uint64_t received) override { return watch_.onProgress(received, Clock::now()); }

    // "Started" once (an empty body still starts before it finishes).
    void start() {
        if (started_) return;
        started_ = true;
        emit({DownloadEvent::Kind::Started, contentLength_, 0});
        lastReport_ = Clock::now();
    }
    void flushProgress() {
        if (unreported_ == 0) return;
        emit({DownloadEvent::Kind::Progress, std::nullopt, unreported_});
        unreported_ = 0;
        lastReport_ = Clock::now();
    }
    void emit(const DownloadEvent& e) const {
        if (onEvent_) onEvent_(e);
    }

    long status() const { return status_; }
    std::optional<std::uint64_t> contentLength() const { return contentLength_; }
    std::uint64_t received() const { return received_; }
    bool tooLarge() const { return tooLarge_; }
    const std::optional<std::string>& writeError() const { return writeError_; }
    const http::SpeedWatch& watch() const { return watch_; }
    ArtifactDigest digest() { return hasher_.finish(); }

private:
    platform::NewFile& file_;
    const DownloadListener& onEvent_;
    const DownloadLimits& limits_;
    http::SpeedWatch watch_;
    ArtifactHasher hasher_;
    long status_ = 0;
    std::optional<std::uint64_t> contentLength_;
    std::uint64_t received_ = 0;
    std::uint64_t unreported_ = 0;
    Clock::time_point lastReport_{};
    bool started_ = false;
    bool tooLarge_ = false;
    std::optional<std::string> writeError_;
};

using Result = Outcome<DownloadedFile>;

}  // namespace

Result downloadUpdate(const std::string& url, const std::filesystem::path& target, const DownloadListener& onEvent,
                      const DownloadLimits& limits) {
    if (!isHttpsUrl(url)) return Result::failure("update download refused: not an https URL: " + url);

    // Never write through a file that is already there (or a link to one).
    auto created = platform::NewFile::create(target);
    if (!created.ok()) return Result::failure("update download could not be written: " + created.error().text);
    platform::NewFile& file = created.value();

    DownloadReceiver receiver(file, onEvent, limits);
    const platform::HttpsOutcome got = platform::httpsGet(http::requestFor(url, limits.timeouts), receiver);

    using platform::HttpsEnd;
    if (got.responseSeen && !http::isSuccess(receiver.status())) {
        return Result::failure("update download failed (" + std::to_string(receiver.status()) + ")");
    }
    if (receiver.tooLarge()) {
        return Result::failure("update download is larger than the limit of " + std::to_string(limits.maxBytes) +
                               " bytes");
    }
    if (receiver.writeError())
        return Result::failure("update download could not be written: " + *receiver.writeError());
    if (got.end == HttpsEnd::ClientFailed) return Result::failure("http client: " + got.detail);
    if (const auto timedOut = http::timeoutText(got.end, limits.timeouts, receiver.watch())) {
        const bool stalled = got.end == HttpsEnd::QuietTimedOut || receiver.watch().stalled();
        return Result::failure((stalled ? "update download stalled: " : "update download failed: ") + *timedOut);
    }
    if (got.end == HttpsEnd::NotHttps) {
        return Result::failure("update download failed: redirected to an address that is not https");
    }
    if (got.end == HttpsEnd::CutShort || (got.end != HttpsEnd::Complete && got.responseSeen)) {
        return Result::failure("update download was cut short: " + got.detail);
    }
    if (got.end != HttpsEnd::Complete) return Result::failure("update download failed: " + got.detail);
    if (receiver.contentLength() && receiver.received() != *receiver.contentLength()) {
        return Result::failure("update download was cut short: " + std::to_string(receiver.received()) + " of " +
                               std::to_string(*receiver.contentLength()) + " bytes");
    }
    // A write the system held back may fail only at the close.
    if (auto closed = file.close(); !closed.ok()) {
        return Result::failure("update download could not be written: " + closed.error().text);
    }
    receiver.start();
    receiver.flushProgress();
    if (onEvent) onEvent({DownloadEvent::Kind::Finished, std::nullopt, 0});
    return Result::success({receiver.received(), receiver.digest()});
}

}  // namespace qz::core::updater
