#include "core/web/manifest_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/build_info.h"
#include "core/text.h"
#include "core/web/manifest_url.h"

namespace qz::core {
namespace {

// What the transfer saw of the responses. With redirects followed, several
// responses pass by; only the final one (not a redirect curl follows) counts.
struct Transfer {
    long status = 0;              // status of the response being received
    bool hasLocation = false;     // it carries a Location header
    bool finalHeadersSeen = false;
    long finalStatus = 0;
    std::string body;
};

bool isSuccess(long status) { return status >= 200 && status <= 299; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.substr(0, 5) == "HTTP/") {
        const size_t space = line.find(' ');
        t->status = space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
        t->hasLocation = false;
    } else if (startsWithNoCase(line, "location:")) {
        t->hasLocation = true;
    } else if (line == "\r\n" || line == "\n") {
        const bool interim = t->status >= 100 && t->status <= 199;
        const bool followedRedirect = t->status >= 300 && t->status <= 399 && t->hasLocation;
        if (!interim && !followedRedirect) {
            t->finalHeadersSeen = true;
            t->finalStatus = t->status;
        }
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->finalHeadersSeen) return size * count;  // a redirect's own body
    if (!isSuccess(t->finalStatus)) return 0;      // stop: the status decides
    t->body.append(data, size * count);
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

std::string describe(CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

std::string userAgent() { return std::string("QuorvaneZevovevor/") + kVersion; }

Outcome<std::string> fetchManifest(const std::string& url) {
    static std::once_flag globalInit;
    static CURLcode globalInitResult = CURLE_OK;
    std::call_once(globalInit, [] { globalInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (globalInitResult != CURLE_OK) {
        return Outcome<std::string>::failure("http client: " + std::string(curl_easy_strerror(globalInitResult)));
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return Outcome<std::string>::failure("http client: " + std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, "Cache-Control: no-store"));
    if (!headers) return Outcome<std::string>::failure("http client: " + std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));

    const std::string agent = userAgent();
    Transfer transfer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* h = easy.get();
    // Certificate and host checks are libcurl's defaults (on, against the
    // system's trust store); they are set here so no build can lose them.
    const CURLcode setup[] = {
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer),
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()),
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()),
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L),
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L),
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader),
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer),
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody),
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer),
    };
    for (CURLcode rc : setup) {
        if (rc != CURLE_OK) return Outcome<std::string>::failure("http client: " + describe(rc, errorBuffer));
    }

    const CURLcode rc = curl_easy_perform(h);
    if (transfer.finalHeadersSeen && !isSuccess(transfer.finalStatus)) {
        return Outcome<std::string>::failure("manifest fetch failed (" + std::to_string(transfer.finalStatus) + ")");
    }
    if (rc == CURLE_OK && !transfer.finalHeadersSeen) {
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (!isSuccess(status)) {
            return Outcome<std::string>::failure("manifest fetch failed (" + std::to_string(status) + ")");
        }
    }
    if (rc != CURLE_OK) {
        const std::string prefix = transfer.finalHeadersSeen ? "manifest read failed: " : "manifest request failed: ";
        return Outcome<std::string>::failure(prefix + describe(rc, errorBuffer));
    }
    return Outcome<std::string>::success(lossyUtf8(transfer.body));
}

Outcome<std::string> fetchLatestManifest() { return fetchManifest(kManifestUrl); }

}  // namespace qz::core
