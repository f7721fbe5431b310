#pragma once
// Fresh folders under the system's temporary folder, on any system.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qz::test {

// A fresh folder under the system's temporary folder; removed by the caller.
inline std::filesystem::path freshTempFolder(const std::string& prefix) {
    std::random_device random;
    for (;;) {
        const auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

// A fresh folder for one scope, removed with everything in it afterwards.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "qz-test-") : path_(freshTempFolder(prefix)) {}
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

}  // namespace qz::test
