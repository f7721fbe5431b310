#include "core/updater/update_download.h"

#include <cerrno>
#include <cstdio>

#include "core/web/http_client.h"
#include "core/updater/update_manifest.h"
#include "platform/io_error.h"

namespace qz::core::updater {
namespace {

using Clock = std::chrono::steady_clock;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct Transfer {
    http::FinalResponse response;
    const DownloadListener* onEvent = nullptr;
    DownloadLimits limits;
    std::FILE* file = nullptr;
    ArtifactHasher hasher;
    std::uint64_t received = 0;
    std::uint64_t unreported = 0;
    Clock::time_point lastReport{};
    bool started = false;
    bool tooLarge = false;
    std::optional<std::string> writeError;

    void emit(const DownloadEvent& e) const {
        if (*onEvent) (*onEvent)(e);
    }
    void start() {
        if (started) return;
        started = true;
        emit({DownloadEvent::Kind::Started, response.contentLength, 0});
        lastReport = Clock::now();
    }
    void flushProgress() {
        if (unreported == 0) return;
        emit({DownloadEvent::Kind::Progress, std::nullopt, unreported});
        unreported = 0;
        lastReport = Clock::now();
    }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->response.onHeaderLine(data, size * count);
    if (t->response.seen && http::isSuccess(t->response.status)) {
        if (t->response.contentLength && *t->response.contentLength > t->limits.maxBytes) {
            t->tooLarge = true;
            return 0;  // stop before a byte of the body arrives
        }
        t->start();
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->response.seen) return n;                      // a redirect's own body
    if (!http::isSuccess(t->response.status)) return 0;  // stop: the status decides
    if (t->received + n > t->limits.maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (n > 0 && std::fwrite(data, 1, n, t->file) != n) {
        t->writeError = platform::osError(errno).text;
        return 0;
    }
    t->hasher.update(data, n);
    t->received += n;
    t->unreported += n;
    if (Clock::now() - t->lastReport >= t->limits.progressInterval) t->flushProgress();
    return n;
}

using Result = Outcome<DownloadedFile>;

}  // namespace

Result downloadUpdate(const std::string& url, const std::filesystem::path& target, const DownloadListener& onEvent,
                      const DownloadLimits& limits) {
    if (!isHttpsUrl(url)) return Result::failure("update download refused: not an https URL: " + url);
    auto client = http::newClient();
    if (!client.ok()) return Result::failure(client.error());

    // "x": never write through a file that is already there (or a link to one).
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(target.string().c_str(), "wbx"));
    if (!file) return Result::failure("update download could not be written: " + platform::osError(errno).text);

    Transfer transfer;
    transfer.onEvent = &onEvent;
    transfer.limits = limits;
    transfer.file = file.get();
    http::SpeedWatch watch(limits.timeouts);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = client.value().get();
    const CURLcode setup = http::applyCommonOptions(h, url, "https", errorBuffer);
    const auto maxBytes = static_cast<curl_off_t>(limits.maxBytes);
    for (CURLcode rc : {setup, http::applyTimeouts(h, limits.timeouts, watch),
                        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, maxBytes),
                        curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L),
                        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader),
                        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer),
                        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody),
                        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer)}) {
        if (rc != CURLE_OK) return Result::failure("http client: " + http::describe(rc, errorBuffer));
    }

    const CURLcode rc = curl_easy_perform(h);
    const http::FinalResponse& response = transfer.response;
    if (response.seen && !http::isSuccess(response.status)) {
        return Result::failure("update download failed (" + std::to_string(response.status) + ")");
    }
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        return Result::failure("update download is larger than the limit of " + std::to_string(limits.maxBytes) +
                               " bytes");
    }
    if (transfer.writeError) return Result::failure("update download could not be written: " + *transfer.writeError);
    if (const auto timedOut = http::timeoutText(h, rc, limits.timeouts, watch)) {
        const char* prefix = watch.stalled() ? "update download stalled: " : "update download failed: ";
        return Result::failure(prefix + *timedOut);
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
        return Result::failure("update download failed: redirected to an address that is not https");
    }
    if (rc == CURLE_PARTIAL_FILE || (rc != CURLE_OK && response.seen)) {
        return Result::failure("update download was cut short: " + http::describe(rc, errorBuffer));
    }
    if (rc != CURLE_OK) return Result::failure("update download failed: " + http::describe(rc, errorBuffer));
    if (!response.seen) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (!http::isSuccess(status)) return Result::failure("update download failed (" + std::to_string(status) + ")");
    }
    if (response.contentLength && transfer.received != *response.contentLength) {
        return Result::failure("update download was cut short: " + std::to_string(transfer.received) + " of " +
                               std::to_string(*response.contentLength) + " bytes");
    }
    // Buffered bytes reach the disk now; a full disk may only show here.
    if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
        return Result::failure("update download could not be written: " + platform::osError(errno).text);
    }
    if (std::fclose(file.release()) != 0) {
        return Result::failure("update download could not be written: " + platform::osError(errno).text);
    }
    transfer.start();  // an empty body still starts before it finishes
    transfer.flushProgress();
    if (onEvent) onEvent({DownloadEvent::Kind::Finished, std::nullopt, 0});
    return Result::success({transfer.received, transfer.hasher.finish()});
}

}  // namespace qz::core::updater
