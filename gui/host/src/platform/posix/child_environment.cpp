#include "platform/child_environment.h"

#include <atomic>
#include <string>
#include <vector>

extern char** environ;

namespace qz::platform {
namespace {

std::atomic<char**> kept{nullptr};

}  // namespace

void keepStartingEnvironment() {
    if (kept.load() != nullptr) return;
    // Owned for the life of the process: launches on any thread read it.
    static std::vector<std::string> entries;
    static std::vector<char*> pointers;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
    for (std::string& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    kept.store(pointers.data());
}

char** childEnvironment() {
    char** env = kept.load();
    return env != nullptr ? env : environ;
}

}  // namespace qz::platform
