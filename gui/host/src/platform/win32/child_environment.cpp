#include "platform/child_environment.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <vector>

namespace qz::platform {
namespace {

std::atomic<wchar_t*> kept{nullptr};

}  // namespace

void keepStartingEnvironment() {
    if (kept.load() != nullptr) return;
    wchar_t* strings = GetEnvironmentStringsW();
    if (strings == nullptr) return;
    // "name=value\0" entries, ended by one more NUL.
    const wchar_t* end = strings;
    while (*end != L'\0') end += std::wcslen(end) + 1;
    // Owned for the life of the process: launches on any thread read it.
    static std::vector<wchar_t> block;
    block.assign(static_cast<const wchar_t*>(strings), end);
    block.push_back(L'\0');
    if (block.size() < 2) block.push_back(L'\0');  // an empty block is two NULs
    FreeEnvironmentStringsW(strings);
    kept.store(block.data());
}

void* childEnvironmentBlock() { return kept.load(); }

}  // namespace qz::platform
