#pragma once
// What every request of the host to the update server shares: libcurl's
// one-time set-up, a fresh client per call, the user agent, certificates
// checked against the system's trust store, at most 10 redirects within the
// allowed schemes, and the tracking of the final response among redirects.

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/outcome.h"

namespace qz::core {

// "QuorvaneZevovevor/{version}", the version of this build.
std::string userAgent();

}  // namespace qz::core

namespace qz::core::http {

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using Client = std::unique_ptr<CURL, EasyDeleter>;

// A client for one call; fails with the "http client: {error}" text.
Outcome<Client> newClient();

// The request options every call shares. `protocols` is the list of schemes
// allowed for the first request and for redirects ("http,https" or "https").
// `errorBuffer` (CURL_ERROR_SIZE bytes) receives libcurl's failure detail.
CURLcode applyCommonOptions(CURL* h, const std::string& url, const char* protocols, char* errorBuffer);

// libcurl's description of a failure: the error buffer's detail when there
// is one, else the code's text.
std::string describe(CURLcode code, const char* errorBuffer);

// What the transfer saw of its responses. With redirects followed, several
// pass by; only the final one (not a redirect curl follows, not an interim
// 1xx) counts. Feed it every header line.
struct FinalResponse {
    bool seen = false;                         // the final response's headers are complete
    long status = 0;                           // its status code
    std::optional<std::uint64_t> contentLength;  // its Content-Length, when given

    void onHeaderLine(const char* data, std::size_t size);

private:
    long current_ = 0;
    bool currentHasLocation_ = false;
    std::optional<std::uint64_t> currentLength_;
};

bool isSuccess(long status);

}  // namespace qz::core::http
