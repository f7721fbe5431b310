#pragma once
// POSIX: a real HTTPS server for the manifest and update download tests: Debian's nginx on 127.0.0.1,
// on free ports, with a certificate from a throw-away test CA that is
// installed into the system trust store for the life of the server (and
// removed again). A second server uses a certificate the store does not
// trust. Needs root (the trust store) and the nginx, openssl and
// update-ca-certificates programs.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support/loopback_port.h"

extern char** environ;

namespace qz::test {

class HttpsTestServer {
public:
    // Why the server cannot run here, or nullopt when it can.
    static std::optional<std::string> unavailableReason() {
        if (::geteuid() != 0) return "needs root to install a test CA into the system trust store";
        for (const char* tool : {"/usr/sbin/nginx", "/usr/bin/openssl", "/usr/sbin/update-ca-certificates"}) {
            if (!std::filesystem::exists(tool)) return std::string(tool) + " is not installed";
        }
        return std::nullopt;
    }

    // `extraLocations`: more nginx `location` blocks for the trusted server,
    // given the server itself (for its port and URLs).
    explicit HttpsTestServer(std::function<std::string(const HttpsTestServer&)> extraLocations = {}) {
        char pattern[] = "/tmp/qz-manifest-server-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        trustedPort_ = freePort();
        untrustedPort_ = freePort();
        makeCertificates();
        installTestCa();
        writeSite();
        if (extraLocations) extraLocations_ = extraLocations(*this);
        writeConfig();
        start();
    }

    ~HttpsTestServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!installedCa_.empty()) {
            // Never throws here: a store that could not be rebuilt keeps a stale test CA.
            [[maybe_unused]] const int status = std::system(changeTrustStore("rm -f \"$1\"", installedCa_).c_str());
        }
        std::filesystem::remove_all(dir_);
    }

    bool running() const { return ready_; }
    // The folder the trusted server serves; files put there are served at once.
    std::filesystem::path siteRoot() const { return dir_ / "www"; }
    int trustedPort() const { return trustedPort_; }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(trustedPort_) + path;
    }
    std::string untrustedUrl(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(untrustedPort_) + path;
    }
    // A port where nothing listens.
    static int closedPort() { return freePort(); }

    // Longest redirect chain served: /hop/N redirects to /hop/N-1, ...,
    // /hop/1 to /update/latest.json, so /hop/N takes N redirects.
    static constexpr int kMaxHops = 12;
    // The manifest body served at /update/latest.json.
    static constexpr const char* kManifest = "{\"version\":\"0.3.0\",\"notes\":\"Sch\xC3\xB6n\"}";

private:
    static int freePort() { return freeLoopbackPort(); }

    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("test server setup failed: " + command);
    }

    // A change of the trust store's certificates (`change`, a shell command
    // over "$1" and "$2") and the store's rebuild, both under the lock the
    // test programs of every checkout take: a certificate added or removed
    // outside it could vanish under another program's rebuild and fail it.
    static std::string changeTrustStore(const std::string& change, const std::string& first,
                                        const std::string& second = "") {
        return "flock /tmp/quorvane-test-trust-store.lock sh -c '" + change +
               " && update-ca-certificates >/dev/null 2>&1' sh '" + first + "' '" + second + "'";
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Issues a server certificate for 127.0.0.1 signed by a fresh CA.
    void issue(const std::string& ca, const std::string& server) {
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
            "'/CN=Quorvane manifest test CA " +
            ca + "' -keyout " + path(ca + ".key") + " -out " + path(ca + ".crt") + " >/dev/null 2>&1");
        run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1' -keyout " +
            path(server + ".key") + " -out " + path(server + ".csr") + " >/dev/null 2>&1");
        std::ofstream(path(server + ".ext"))
            << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
        run("openssl x509 -req -in " + path(server + ".csr") + " -CA " + path(ca + ".crt") + " -CAkey " +
            path(ca + ".key") + " -CAcreateserial -days 2 -extfile " + path(server + ".ext") + " -out " +
            path(server + ".crt") + " >/dev/null 2>&1");
    }

    void makeCertificates() {
        issue("trusted-ca", "trusted");
        issue("stranger-ca", "untrusted");
    }

    void installTestCa() {
        installedCa_ = "/usr/local/share/ca-certificates/quorvane-manifest-test-" + std::to_string(::getpid()) + ".crt";
        run(changeTrustStore("cp \"$1\" \"$2\"", path("trusted-ca.crt"), installedCa_));
    }

    void writeSite() {
        const auto www = dir_ / "www";
        std::filesystem::create_directories(www / "update");
        std::ofstream(www / "update" / "latest.json", std::ios::binary) << kManifest;
        std::ofstream empty(www / "empty.json", std::ios::binary);
        std::ofstream(www / "invalid.json", std::ios::binary) << "{\"notes\":\"a\xFF"
                                                                 "b\"}";
    }

    void writeConfig() {
        std::ofstream conf(path("nginx.conf"));
        conf << "daemon off;\nmaster_process off;\npid " << path("nginx.pid") << ";\n"
             << "error_log " << path("error.log") << ";\nevents { worker_connections 64; }\nhttp {\n"
             << "  access_log off;\n  default_type application/json;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            conf << "  " << temp << "_temp_path " << path(std::string("tmp-") + temp) << ";\n";
        }
        conf
            << "  server {\n    listen 127.0.0.1:" << trustedPort_ << " ssl;\n"
            << "    ssl_certificate " << path("trusted.crt") << ";\n"
            << "    ssl_certificate_key " << path("trusted.key") << ";\n"
            << "    root " << path("www") << ";\n"
            << "    location = /unavailable { return 503; }\n"
            << "    location = /echo-headers { return 200 \"$request_method|$http_user_agent|$http_cache_control\"; }\n"
            << extraLocations_ << "    location = /hop/1 { return 302 " << url("/update/latest.json") << "; }\n";
        for (int n = 2; n <= kMaxHops; ++n) {
            conf << "    location = /hop/" << n << " { return 302 " << url("/hop/" + std::to_string(n - 1)) << "; }\n";
        }
        conf << "  }\n  server {\n    listen 127.0.0.1:" << untrustedPort_ << " ssl;\n"
             << "    ssl_certificate " << path("untrusted.crt") << ";\n"
             << "    ssl_certificate_key " << path("untrusted.key") << ";\n"
             << "    root " << path("www") << ";\n  }\n}\n";
    }

    void start() {
        const std::string prefix = dir_.string() + "/", conf = path("nginx.conf"), err = path("error.log");
        const char* argv[] = {"nginx", "-p", prefix.c_str(), "-e", err.c_str(), "-c", conf.c_str(), nullptr};
        if (::posix_spawn(&pid_, "/usr/sbin/nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            pid_ = -1;
            return;
        }
        // Ready once it accepts connections on both ports.
        for (int i = 0; i < 500 && !ready_; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            ready_ = accepts(trustedPort_) && accepts(untrustedPort_);
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static bool accepts(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path dir_;
    std::string extraLocations_;
    std::string installedCa_;
    int trustedPort_ = 0;
    int untrustedPort_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace qz::test
