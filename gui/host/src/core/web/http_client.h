#pragma once
// What every request of the host to the update server shares: the user
// agent, the request's limits, and what counts as a successful status. The
// request itself goes through the system's HTTPS stack (platform/https_get.h):
// certificates checked against the system's trust store, https only,
// redirects included, at most 10 of them.

#include <string>

#include "core/web/request_timeouts.h"
#include "platform/https_get.h"

namespace qz::core {

// "QuorvaneZevovevor/{version}", the version of this build.
std::string userAgent();

}  // namespace qz::core

namespace qz::core::http {

// A GET of `url` with the user agent and the connect, answer and quiet limits.
platform::HttpsRequest requestFor(const std::string& url, const RequestTimeouts& limits);

bool isSuccess(long status);

}  // namespace qz::core::http
