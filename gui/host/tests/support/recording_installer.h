#pragma once
// An update installer for the updater's tests that only records the
// arguments it was started with, and the arguments the updater must start it
// with on this system. POSIX: a shell script (the archive is run by
// /bin/sh). Windows: the daemon stand-in (statically linked, so it runs from
// the download folder), which appends its arguments as a JSON list to
// %QZ_STANDIN_RECORD% when started under the update installer's file name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <nlohmann/json.hpp>

#include "core/text.h"
#include "support/scoped_env.h"
#else
#include <unistd.h>
#endif

#include "support/test_files.h"

namespace qz::test {

class RecordingInstaller {
public:
    // The installer records into `record` (a file that does not exist yet).
    explicit RecordingInstaller(std::filesystem::path record)
        : record_(std::move(record))
#ifdef _WIN32
          ,
          recordEnv_("QZ_STANDIN_RECORD", core::pathToUtf8(record_))
#endif
    {
#ifdef _WIN32
        // Built beside the test program.
        wchar_t self[MAX_PATH * 4] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        bytes_ = readBytes(std::filesystem::path(self).parent_path() / "qz-daemon-standin.exe");
#else
        bytes_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record_.string() + ".part' && mv '" + record_.string() +
                 ".part' '" + record_.string() + "'\n";
#endif
    }

    // The installer's bytes, to serve as the update.
    const std::string& bytes() const { return bytes_; }

    // Whether it has started: its record exists, whole or still being written.
    bool started() const {
        std::error_code ec;
        return std::filesystem::exists(record_, ec) ||
               std::filesystem::exists(std::filesystem::path(record_).concat(".part"), ec);
    }

    // The arguments it was started with, once it has run.
    std::optional<std::vector<std::string>> recordedArguments() const {
        const std::string text = readBytes(record_);
        if (text.empty() || text.back() != '\n') return std::nullopt;
#ifdef _WIN32
        const auto list = nlohmann::json::parse(text, nullptr, false);
        if (!list.is_array()) return std::nullopt;
        return list.get<std::vector<std::string>>();
#else
        std::vector<std::string> args;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) args.push_back(line);
        return args;
#endif
    }

    // What the updater starts the installer with: silent, in update mode,
    // waiting for this process to end.
    static std::vector<std::string> expectedArguments() {
#ifdef _WIN32
        return {"/S", "/UPDATE", "/WAITPID=" + std::to_string(GetCurrentProcessId())};
#else
        return {"--quiet", "--", "--update", "--wait-pid", std::to_string(::getpid())};
#endif
    }

private:
    std::filesystem::path record_;
#ifdef _WIN32
    ScopedEnv recordEnv_;
#endif
    std::string bytes_;
};

}  // namespace qz::test
