#include "core/web/manifest_fetch.h"

#include <curl/curl.h>

#include <memory>

#include "core/text.h"
#include "core/web/http_client.h"
#include "core/web/manifest_url.h"

namespace qz::core {
namespace {

struct Transfer {
    http::FinalResponse response;
    std::string body;
    std::uint64_t maxBytes = kMaxManifestBytes;
    bool tooLarge = false;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->response.onHeaderLine(data, size * count);
    if (t->response.seen && http::isSuccess(t->response.status) && t->response.contentLength &&
        *t->response.contentLength > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // refused on its announced length, before a byte of the body
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (!t->response.seen) return n;                      // a redirect's own body
    if (!http::isSuccess(t->response.status)) return 0;  // stop: the status decides
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using Result = Outcome<std::string>;

}  // namespace

Result fetchManifest(const std::string& url, const ManifestLimits& limits) {
    auto client = http::newClient();
    if (!client.ok()) return Result::failure(client.error());
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-store"));
    if (!headers) return Result::failure("http client: " + std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));

    Transfer transfer;
    transfer.maxBytes = limits.maxBytes;
    http::SpeedWatch watch(limits.timeouts);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = client.value().get();
    const CURLcode setup = http::applyCommonOptions(h, url, "https", errorBuffer);
    for (CURLcode rc : {setup, http::applyTimeouts(h, limits.timeouts, watch),
                        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
                        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader),
                        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer),
                        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody),
                        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer)}) {
        if (rc != CURLE_OK) return Result::failure("http client: " + http::describe(rc, errorBuffer));
    }

    const CURLcode rc = curl_easy_perform(h);
    const http::FinalResponse& response = transfer.response;
    if (response.seen && !http::isSuccess(response.status)) {
        return Result::failure("manifest fetch failed (" + std::to_string(response.status) + ")");
    }
    if (transfer.tooLarge) {
        return Result::failure("manifest read failed: the manifest is larger than " + std::to_string(limits.maxBytes) +
                               " bytes");
    }
    if (rc == CURLE_OK && !response.seen) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (!http::isSuccess(status)) return Result::failure("manifest fetch failed (" + std::to_string(status) + ")");
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
        long redirects = 0;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
        return Result::failure(redirects > 0 ? "manifest request failed: redirected to an address that is not https"
                                             : "manifest request failed: not an https address: " + url);
    }
    if (rc != CURLE_OK) {
        const std::string prefix = response.seen ? "manifest read failed: " : "manifest request failed: ";
        const auto timedOut = http::timeoutText(h, rc, limits.timeouts, watch);
        return Result::failure(prefix + (timedOut ? *timedOut : http::describe(rc, errorBuffer)));
    }
    return Result::success(lossyUtf8(transfer.body));
}

Result fetchLatestManifest() { return fetchManifest(kManifestUrl); }

}  // namespace qz::core
