#include "core/web/manifest_fetch.h"

#include "core/text.h"
#include "core/web/http_client.h"
#include "core/web/manifest_url.h"

namespace qz::core {
namespace {

class ManifestReceiver : public platform::HttpsReceiver {
public:
    explicit ManifestReceiver(const ManifestLimits& limits) : limits_(limits), watch_(limits.timeouts) {}

    bool onResponse(long status, std::optional<std::uint64_t> contentLength) override {
        status_ = status;
        if (!http::isSuccess(status)) return false;  // the status decides; the body is left unread
        if (contentLength && *contentLength > limits_.maxBytes) {
            tooLarge_ = true;  // refused on its announced length, before a byte of the body
            return false;
        }
        return true;
    }
    bool onBody(const char* data, std::size_t size) override {
        if (body_.size() + size > limits_.maxBytes) {
            tooLarge_ = true;
            return false;
        }
        body_.append(data, size);
        return true;
    }
    bool onTick(std::uint64_t received) override { return watch_.onProgress(received, http::SpeedWatch::Clock::now()); }

    long status() const { return status_; }
    bool tooLarge() const { return tooLarge_; }
    const std::string& body() const { return body_; }
    const http::SpeedWatch& watch() const { return watch_; }

private:
    // Held by reference, so the limits must outlive the receiver; in fetchManifest both last for
    // the whole call.
    const ManifestLimits& limits_;
    http::SpeedWatch watch_;
    long status_ = 0;
    bool tooLarge_ = false;
    std::string body_;
};

using Result = Outcome<std::string>;

}  // namespace

Result fetchManifest(const std::string& url, const ManifestLimits& limits) {
    platform::HttpsRequest request = http::requestFor(url, limits.timeouts);
    request.headers.emplace_back("Cache-Control", "no-store");
    ManifestReceiver receiver(limits);
    const platform::HttpsOutcome got = platform::httpsGet(request, receiver);

    using platform::HttpsEnd;
    // Asked before the end code, because the receiver itself breaks off on such a status; the
    // message can then name it, as in "manifest fetch failed (404)".
    if (got.responseSeen && !http::isSuccess(receiver.status())) {
        return Result::failure("manifest fetch failed (" + std::to_string(receiver.status()) + ")");
    }
    if (receiver.tooLarge()) {
        return Result::failure("manifest read failed: the manifest is larger than " + std::to_string(limits.maxBytes) +
                               " bytes");
    }
    if (got.end == HttpsEnd::ClientFailed) return Result::failure("http client: " + got.detail);
    if (got.end == HttpsEnd::NotHttps) {
        return Result::failure(got.redirected ? "manifest request failed: redirected to an address that is not https"
                                              : "manifest request failed: not an https address: " + url);
    }
    if (got.end != HttpsEnd::Complete) {
        const std::string prefix = got.responseSeen ? "manifest read failed: " : "manifest request failed: ";
        // Only an expired limit has a text here; for any other end the transport's detail is used.
        const auto timedOut = http::timeoutText(got.end, limits.timeouts, receiver.watch());
        return Result::failure(prefix + (timedOut ? *timedOut : got.detail));
    }
    return Result::success(lossyUtf8(receiver.body()));
}

Result fetchLatestManifest() { return fetchManifest(kManifestUrl); }

}  // namespace qz::core
