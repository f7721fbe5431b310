#include "core/web/http_client.h"

#include "core/build_info.h"

namespace qz::core {

std::string userAgent() { return std::string("QuorvaneZevovevor/") + kVersion; }

}  // namespace qz::core

namespace qz::core::http {

bool isSuccess(long status) { return status >= 200 && status <= 299; }

platform::HttpsRequest requestFor(const std::string& url, const RequestTimeouts& limits) {
    platform::HttpsRequest request;
    request.url = url;
    request.userAgent = userAgent();
    request.connectTimeout = limits.connect;
    request.answerTimeout = limits.answer;
    // Nothing at all for the low-speed window is below any rate: the request
    // may end there even where the system's stack reports no progress.
    if (limits.lowSpeedBytesPerSecond > 0) request.quietTimeout = limits.lowSpeedTime;
    request.maxRedirects = 10;
    return request;
}

}  // namespace qz::core::http
