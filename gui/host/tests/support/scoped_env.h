#pragma once
// One environment variable set (or unset) for a scope, on any system, and
// put back afterwards. On Windows through the C runtime's wide call, which
// changes the runtime's copy (read by getenv and the toolkit) and the
// process's own (read by the Win32 calls and handed to child processes).

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace qz::test {

class ScopedEnv {
public:
    // `value` in UTF-8; nullopt unsets the variable.
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        saved_ = get(name_);
        set(name_, value);
    }
    ~ScopedEnv() { set(name_, saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // The variable's value in UTF-8, or nullopt when it is not set.
    static std::optional<std::string> get(const std::string& name) {
#ifdef _WIN32
        const wchar_t* value = _wgetenv(wide(name).c_str());
        if (value == nullptr) return std::nullopt;
        const std::wstring w(value);
        const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                          nullptr);
        std::string out(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
        return out;
#else
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
#endif
    }

    static void set(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value removes the variable.
        _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
#endif
    }

private:
#ifdef _WIN32
    static std::wstring wide(const std::string& utf8) {
        if (utf8.empty()) return {};
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring out(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
        return out;
    }
#endif
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace qz::test
