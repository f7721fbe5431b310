#pragma once
// The local HTTPS server of the Windows tests (tools/https_test_server.py,
// started by scripts/test-windows.sh), as the tests under Wine reach it, and
// its test authority added to the machine's trusted roots.

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/web/manifest_fetch.h"
#include "support/test_files.h"

namespace qz::test {

// The server the test command started: its folder of state (ports and the
// authority) and the folder it serves files from, both build-machine paths.
struct LocalServer {
    std::filesystem::path state;
    std::filesystem::path site;
    int trusted = 0;
    int untrusted = 0;
    int noTls = 0;

    static std::optional<LocalServer> fromEnvironment() {
        const char* state = std::getenv("QZ_TEST_HTTPS_STATE");
        const char* site = std::getenv("QZ_TEST_HTTPS_SITE");
        if (!state || !site) return std::nullopt;
        LocalServer s{std::filesystem::path("Z:" + std::string(state)),
                      std::filesystem::path("Z:" + std::string(site))};
        std::ifstream ready(s.state / "ready");
        if (!(ready >> s.trusted >> s.untrusted >> s.noTls)) return std::nullopt;
        return s;
    }
    std::string url(const std::string& path, int port = 0) const {
        return "https://127.0.0.1:" + std::to_string(port ? port : trusted) + path;
    }
};

// Adds the server's test authority to the machine's trusted roots, for the
// whole test program: main adds it before any test runs and removes it at
// exit. It has to come first: the system's default certificate chain engine,
// the one WinHTTP checks servers with, reads the trusted roots when the
// process first checks a certificate, and an authority added after that stays
// unknown to the process until it ends (so under Wine; the tests do not rely
// on Windows noticing the change either).
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::filesystem::path& der) {
        const std::string bytes = readBytes(der);
        if (bytes.empty()) return;
        // The machine's roots and the user's: Wine's chain engine looks for
        // an issuer among the user's stores and trusts the machine's roots.
        for (const DWORD where : {CERT_SYSTEM_STORE_LOCAL_MACHINE, CERT_SYSTEM_STORE_CURRENT_USER}) {
            Added a;
            a.store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, where, L"Root");
            if (a.store == nullptr) return;
            const bool ok = CertAddEncodedCertificateToStore(a.store, X509_ASN_ENCODING,
                                                             reinterpret_cast<const BYTE*>(bytes.data()),
                                                             static_cast<DWORD>(bytes.size()),
                                                             CERT_STORE_ADD_REPLACE_EXISTING, &a.cert) != FALSE;
            added_.push_back(a);
            // Written through to the registry now: an open store keeps what
            // it was given to itself until it is closed, and the chain engine
            // reads the roots through stores of its own.
            if (!ok || !CertControlStore(a.store, 0, CERT_STORE_CTRL_COMMIT, nullptr)) return;
        }
        ok_ = true;
    }
    ~TrustedAuthority() {
        for (const Added& a : added_) {
            if (a.cert != nullptr) CertDeleteCertificateFromStore(a.cert);  // frees the context too
            CertCloseStore(a.store, 0);
        }
    }
    bool added() const { return ok_; }

    // The one main added, or null when the local server is not there.
    static const TrustedAuthority*& forProgram() {
        static const TrustedAuthority* authority = nullptr;
        return authority;
    }

private:
    struct Added {
        HCERTSTORE store = nullptr;
        PCCERT_CONTEXT cert = nullptr;
    };
    std::vector<Added> added_;
    bool ok_ = false;
};

// Whether the tests run under Wine rather than Windows (Wine's ntdll has
// an export of its own for its version).
inline bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Why a request to the trusted port fails its certificate check (the system
// does not trust the test authority), or nullopt when it is trusted: the
// tests that need a trusted connection fail with it.
inline std::optional<std::string> untrustedReason(const LocalServer& server) {
    const auto got = qz::core::fetchManifest(server.url("/manifest.json"));
    if (got.ok() || got.error().find("certificate") == std::string::npos) return std::nullopt;
    return "the system does not trust the test authority: " + got.error();
}

}  // namespace qz::test
