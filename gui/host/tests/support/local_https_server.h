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
        LocalServer s{std::filesystem::path("Z:" + std::string(state)), std::filesystem::path("Z:" + std::string(site))};
        std::ifstream ready(s.state / "ready");
        if (!(ready >> s.trusted >> s.untrusted >> s.noTls)) return std::nullopt;
        return s;
    }
    std::string url(const std::string& path, int port = 0) const {
        return "https://127.0.0.1:" + std::to_string(port ? port : trusted) + path;
    }
};

// Adds the server's test authority to the machine's trusted roots for the
// life of the suite (the Wine prefix is made afresh for every run).
class TrustedAuthority {
public:
    explicit TrustedAuthority(const std::filesystem::path& der) {
        const std::string bytes = readBytes(der);
        store_ = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        if (store_ == nullptr || bytes.empty()) return;
        added_ = CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING,
                                                  reinterpret_cast<const BYTE*>(bytes.data()),
                                                  static_cast<DWORD>(bytes.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                                  &cert_) != FALSE;
    }
    ~TrustedAuthority() {
        if (cert_ != nullptr) CertDeleteCertificateFromStore(cert_);  // frees the context too
        if (store_ != nullptr) CertCloseStore(store_, 0);
    }
    bool added() const { return added_; }

private:
    HCERTSTORE store_ = nullptr;
    PCCERT_CONTEXT cert_ = nullptr;
    bool added_ = false;
};

}  // namespace qz::test
