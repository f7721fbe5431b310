#pragma once
// How far this process's resident memory peaked over a stretch of a test,
// from /proc (Linux): the high-water mark is reset to the current size when
// the measure starts, so what earlier tests held does not count.

#include <cstddef>
#include <fstream>
#include <string>

namespace qz::test {

class PeakMemory {
public:
    PeakMemory() {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";  // resets VmHWM to VmRSS
        clear.flush();
        reset_ = static_cast<bool>(clear);
        start_ = statusBytes("VmRSS:");
    }

    // False when the system refused the reset: growth() would then count
    // what came before.
    bool started() const { return reset_ && start_ > 0; }

    // How many bytes the peak rose above the resident size at the start.
    std::size_t growth() const {
        const std::size_t peak = statusBytes("VmHWM:");
        return peak > start_ ? peak - start_ : 0;
    }

private:
    // A "kB" field of /proc/self/status, in bytes; 0 when missing.
    static std::size_t statusBytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string key;
        for (std::size_t kb; status >> key;) {
            if (key == field && status >> kb) return kb * 1024;
        }
        return 0;
    }

    bool reset_ = false;
    std::size_t start_ = 0;
};

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace qz::test
