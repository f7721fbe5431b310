#pragma once
// Windows: the local HTTPS server that scripts/test-windows.sh starts for the
// tests under Wine (see local_https_server.h), in the shape of the POSIX
// tests' server. Its site folder is shared by every test of the run; each
// suite writes below a folder of its own.

#include <filesystem>
#include <optional>
#include <string>

#include "support/local_https_server.h"

namespace qz::test {

class HttpsTestServer {
public:
    // Why the server cannot be used here, or nullopt when it can.
    static std::optional<std::string> unavailableReason() {
        if (!LocalServer::fromEnvironment()) {
            return "the local HTTPS server of scripts/test-windows.sh is not running (QZ_TEST_HTTPS_STATE)";
        }
        const TrustedAuthority* authority = TrustedAuthority::forProgram();
        if (authority == nullptr || !authority->added()) return "its test authority could not be trusted";
        return std::nullopt;
    }

    HttpsTestServer() : server_(LocalServer::fromEnvironment()) {}

    bool running() const { return server_.has_value(); }
    // The folder the trusted server serves (below /files/); files put there
    // are served at once.
    std::filesystem::path siteRoot() const { return server_->site; }
    // The address of `path` (below siteRoot()).
    std::string url(const std::string& path) const { return server_->url("/files" + path); }

private:
    std::optional<LocalServer> server_;
};

}  // namespace qz::test
