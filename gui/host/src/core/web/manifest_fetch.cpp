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
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->response.onHeaderLine(data, size * count);
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->response.seen) return size * count;               // a redirect's own body
    if (!http::isSuccess(t->response.status)) return 0;      // stop: the status decides
    t->body.append(data, size * count);
    return size * count;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

Outcome<std::string> fetchManifest(const std::string& url) {
    auto client = http::newClient();
    if (!client.ok()) return Outcome<std::string>::failure(client.error());
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-store"));
    if (!headers) return Outcome<std::string>::failure("http client: " + std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));

    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = client.value().get();
    CURLcode setup = http::applyCommonOptions(h, url, "http,https", errorBuffer);
    for (CURLcode rc : {setup, curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
                        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader),
                        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer),
                        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody),
                        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer)}) {
        if (rc != CURLE_OK) return Outcome<std::string>::failure("http client: " + http::describe(rc, errorBuffer));
    }

    const CURLcode rc = curl_easy_perform(h);
    const http::FinalResponse& response = transfer.response;
    if (response.seen && !http::isSuccess(response.status)) {
        return Outcome<std::string>::failure("manifest fetch failed (" + std::to_string(response.status) + ")");
    }
    if (rc == CURLE_OK && !response.seen) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (!http::isSuccess(status)) {
            return Outcome<std::string>::failure("manifest fetch failed (" + std::to_string(status) + ")");
        }
    }
    if (rc != CURLE_OK) {
        const std::string prefix = response.seen ? "manifest read failed: " : "manifest request failed: ";
        return Outcome<std::string>::failure(prefix + http::describe(rc, errorBuffer));
    }
    return Outcome<std::string>::success(lossyUtf8(transfer.body));
}

Outcome<std::string> fetchLatestManifest() { return fetchManifest(kManifestUrl); }

}  // namespace qz::core
