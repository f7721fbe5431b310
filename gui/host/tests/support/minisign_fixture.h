#pragma once
// Throw-away minisign key pairs and real signatures for the updater tests,
// made with Debian's minisign program in a private temporary folder. The
// Windows test program runs under Wine, which starts the build machine's
// minisign like any other program; its file arguments are then given as the
// build machine's paths of the same files.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/updater/base64.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace qz::test {

class ThrowawayKey {
public:
#ifdef _WIN32
    static bool available() {
        return !unixPathOf(L"Z:\\usr").empty() && std::filesystem::exists("Z:/usr/bin/minisign");
    }
#else
    static bool available() { return std::filesystem::exists("/usr/bin/minisign"); }
#endif

    ThrowawayKey() : dir_(freshTempFolder("qz-minisign-")) {
        run({"-G", "-W", "-p", native(dir_ / "key.pub"), "-s", native(dir_ / "key.sec")}, dir_ / "key.pub", 2);
    }
    ~ThrowawayKey() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ThrowawayKey(const ThrowawayKey&) = delete;
    ThrowawayKey& operator=(const ThrowawayKey&) = delete;

    // The public-key file's text, and the compiled-in form (that text once more in Base64).
    std::string publicKeyFile() const { return readBytes(dir_ / "key.pub"); }
    std::string compiledInPublicKey() const { return qz::core::updater::encodeBase64(publicKeyFile()); }

    // Signs `file` (prehashed, or in the legacy format) with `trustedComment`
    // and answers the signature file's text.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trustedComment = "release test") const {
        const auto sig = dir_ / "out.minisig";
        std::error_code ec;
        std::filesystem::remove(sig, ec);
        std::vector<std::string> args{"-S"};
        if (legacy) args.push_back("-l");
        for (const auto& a : {std::string("-s"), native(dir_ / "key.sec"), std::string("-x"), native(sig),
                              std::string("-t"), trustedComment, std::string("-m"), native(file)}) {
            args.push_back(a);
        }
        run(args, sig, 4);
        return readBytes(sig);
    }
    // Signs `file` as the release script signs a release of `version` for `platform`.
    std::string signRelease(const std::filesystem::path& file, const std::string& version,
                            const std::string& platform = "linux-x86_64") const {
        return sign(file, false, "Quorvane Zevovevor version:" + version + " platform:" + platform);
    }

private:
#ifdef _WIN32
    // The build machine's path of a Windows path, as Wine maps it ("" when not under Wine).
    static std::string unixPathOf(const std::wstring& path) {
        using Convert = char*(CDECL*)(const wchar_t*);
        const auto convert = reinterpret_cast<Convert>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (!convert) return {};
        char* unix = convert(path.c_str());
        if (!unix) return {};
        std::string out(unix);
        HeapFree(GetProcessHeap(), 0, unix);
        return out;
    }
    static std::string native(const std::filesystem::path& p) { return unixPathOf(p.wstring()); }
    static std::wstring quoted(const std::string& utf8) {
        std::wstring w(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0)),
                       L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), int(w.size()));
        return L"\"" + w + L"\"";  // no argument here holds a quote or ends in a backslash
    }
    // Runs minisign with `args` until it has written `output` whole (`lines` lines).
    static void run(const std::vector<std::string>& args, const std::filesystem::path& output, int lines) {
        std::wstring line = L"minisign";
        for (const auto& a : args) line += L" " + quoted(a);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(L"Z:\\usr\\bin\\minisign", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi)) {
            throw std::runtime_error("cannot start minisign");
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // Wine neither waits for a build-machine program nor hands on its exit
        // status: the finished output tells.
        const bool whole = eventually([&] {
            const std::string text = readBytes(output);
            return std::count(text.begin(), text.end(), '\n') >= lines;
        });
        if (!whole) throw std::runtime_error("minisign failed");
    }
#else
    static std::string native(const std::filesystem::path& p) { return p.string(); }
    static std::string q(const std::string& s) { return "'" + s + "'"; }
    static void run(const std::vector<std::string>& args, const std::filesystem::path& output, int /*lines*/) {
        std::string command = "minisign";
        for (const auto& a : args) command += " " + q(a);
        command += " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(output)) {
            throw std::runtime_error("minisign failed: " + command);
        }
    }
#endif
    std::filesystem::path dir_;
};

}  // namespace qz::test
