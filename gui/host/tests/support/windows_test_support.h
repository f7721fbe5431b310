#pragma once
// Support for the tests that run as Windows programs (under Wine here):
// scratch folders, environment overrides through the wide Win32 calls, the
// daemon stand-in installed where the host looks for the daemon, and process
// checks by id.

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/host_services.h"
#include "core/text.h"
#include "support/event_recorder.h"
#include "support/test_files.h"

namespace qz::wintest {

namespace fs = std::filesystem;

// The helpers shared with the POSIX suites.
using qz::test::EventRecorder;
using qz::test::eventually;
using qz::test::readBytes;
using qz::test::RecordedEvent;
using qz::test::writeBytes;

inline std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

inline fs::path u8(std::string_view utf8) { return core::pathFromUtf8(utf8); }
inline std::string text(const fs::path& p) { return core::pathToUtf8(p); }

// The folder of this test program; the daemon stand-in is built beside it.
inline fs::path programFolder() {
    wchar_t buf[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
    return fs::path(buf).parent_path();
}

inline fs::path standinProgram() { return programFolder() / "qz-daemon-standin.exe"; }

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view name = "qz-win") {
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                u8(std::string(name) + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const fs::path& p) const { return path_ / p; }

private:
    fs::path path_;
};

// Sets (or, with nullopt, unsets) one environment variable for a scope. The
// value is UTF-16 as given, so a test can hand over text that is not Unicode.
class EnvOverride {
public:
    EnvOverride(std::wstring name, const std::optional<std::wstring>& value) : name_(std::move(name)) {
        const DWORD n = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
        if (n > 0) {
            std::wstring old(n, L'\0');
            old.resize(GetEnvironmentVariableW(name_.c_str(), old.data(), n));
            saved_ = old;
        }
        SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
    }
    ~EnvOverride() { SetEnvironmentVariableW(name_.c_str(), saved_ ? saved_->c_str() : nullptr); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> saved_;
};

inline bool processAlive(std::uint64_t pid) {
    const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return false;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

inline void killProcess(std::uint64_t pid) {
    const HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
}

// An install folder holding daemon\quorvane-daemon.exe (the stand-in), a
// private APPDATA, and host services pointing at both. The folder names hold
// blanks and characters outside ASCII, as member profiles often do.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources_ = scratch_ / u8("Zevovevor Ünïcødé 日本");
        daemon_ = resources_ / "daemon" / "quorvane-daemon.exe";
        fs::create_directories(daemon_.parent_path());
        fs::copy_file(standinProgram(), daemon_, fs::copy_options::overwrite_existing);
        appdata_ = scratch_ / u8("AppData Roaming Åsa");
        fs::create_directories(appdata_);
        appdataEnv_.emplace(L"APPDATA", appdata_.wstring());
        services_.resourceFolder = [this] { return core::Outcome<fs::path>::success(resources_); };
        services_.emitEvent = [this](const std::string& n, const nlohmann::json& p) { events_.emit(n, p); };
    }

    void TearDown() override {
        for (auto pid : started_) killProcess(pid);
        appdataEnv_.reset();
    }

    fs::path dataFolder() const { return appdata_ / "Quorvane"; }
    void track(std::uint64_t pid) { started_.push_back(pid); }

    ScratchFolder scratch_{"qz-standin"};
    fs::path resources_, daemon_, appdata_;
    std::optional<EnvOverride> appdataEnv_;
    core::HostServices services_;
    EventRecorder events_;
    std::vector<std::uint64_t> started_;
};

}  // namespace qz::wintest
