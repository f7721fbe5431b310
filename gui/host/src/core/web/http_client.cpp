#include "core/web/http_client.h"

#include <cctype>
#include <charconv>
#include <mutex>
#include <string_view>

#include "core/build_info.h"

namespace qz::core {

std::string userAgent() { return std::string("QuorvaneZevovevor/") + kVersion; }

}  // namespace qz::core

namespace qz::core::http {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool isSuccess(long status) { return status >= 200 && status <= 299; }

Outcome<Client> newClient() {
    static std::once_flag globalInit;
    static CURLcode globalInitResult = CURLE_OK;
    std::call_once(globalInit, [] { globalInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (globalInitResult != CURLE_OK) {
        return Outcome<Client>::failure("http client: " + std::string(curl_easy_strerror(globalInitResult)));
    }
    Client client(curl_easy_init());
    if (!client) return Outcome<Client>::failure("http client: " + std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    return Outcome<Client>::success(std::move(client));
}

CURLcode applyCommonOptions(CURL* h, const std::string& url, const char* protocols, char* errorBuffer) {
    static const std::string agent = userAgent();
    // Certificate and host checks are libcurl's defaults (on, against the
    // system's trust store); they are set here so no build can lose them.
    const CURLcode setup[] = {
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer),
        curl_easy_setopt(h, CURLOPT_URL, url.c_str()),
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str()),
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L),
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L),
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols),
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols),
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L),
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L),
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L),
    };
    for (CURLcode rc : setup) {
        if (rc != CURLE_OK) return rc;
    }
    return CURLE_OK;
}

std::string describe(CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

void FinalResponse::onHeaderLine(const char* data, std::size_t size) {
    const std::string_view line(data, size);
    if (line.substr(0, 5) == "HTTP/") {
        const size_t space = line.find(' ');
        current_ = 0;
        if (space != std::string_view::npos) {
            const std::string_view code = line.substr(space + 1, 3);
            std::from_chars(code.data(), code.data() + code.size(), current_);
        }
        currentHasLocation_ = false;
        currentLength_.reset();
    } else if (startsWithNoCase(line, "location:")) {
        currentHasLocation_ = true;
    } else if (startsWithNoCase(line, "content-length:")) {
        const std::string_view value = trimmed(line.substr(15));
        std::uint64_t length = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec == std::errc() && end == value.data() + value.size()) currentLength_ = length;
    } else if (line == "\r\n" || line == "\n") {
        const bool interim = current_ >= 100 && current_ <= 199;
        const bool followedRedirect = current_ >= 300 && current_ <= 399 && currentHasLocation_;
        if (!interim && !followedRedirect) {
            seen = true;
            status = current_;
            contentLength = currentLength_;
        }
    }
}

}  // namespace qz::core::http
