#include "platform/posix/curl_library.h"

#include <dlfcn.h>

namespace qz::platform {
namespace {

// libcurl's soname: its binary interface has kept this number since 2006.
constexpr const char* kSystemCurl = "libcurl.so.4";

template <class F>
bool find(void* handle, const char* symbol, F& slot, std::string& missing) {
    slot = reinterpret_cast<F>(dlsym(handle, symbol));
    if (slot == nullptr && missing.empty()) missing = symbol;
    return slot != nullptr;
}

}  // namespace

Outcome<CurlLibrary> openCurlLibrary(const std::string& name) {
    // Local: the library's symbols serve these pointers only. Never closed:
    // its TLS libraries keep global state for the program's life.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return Outcome<CurlLibrary>::failure("the HTTPS library " + name + " cannot be loaded" +
                                             (why ? std::string(": ") + why : std::string()));
    }
    CurlLibrary lib;
    std::string missing;
    find(handle, "curl_global_init", lib.globalInit, missing);
    find(handle, "curl_easy_init", lib.easyInit, missing);
    find(handle, "curl_easy_setopt", lib.easySetopt, missing);
    find(handle, "curl_easy_perform", lib.easyPerform, missing);
    find(handle, "curl_easy_getinfo", lib.easyGetinfo, missing);
    find(handle, "curl_easy_cleanup", lib.easyCleanup, missing);
    find(handle, "curl_easy_strerror", lib.easyStrerror, missing);
    find(handle, "curl_slist_append", lib.slistAppend, missing);
    find(handle, "curl_slist_free_all", lib.slistFreeAll, missing);
    if (!missing.empty()) {
        return Outcome<CurlLibrary>::failure("the HTTPS library " + name + " lacks " + missing);
    }
    return Outcome<CurlLibrary>::success(lib);
}

const Outcome<const CurlLibrary*>& systemCurl() {
    // A function-local static: opened by the first request, on whichever
    // thread makes it, exactly once.
    static const Outcome<const CurlLibrary*> loaded = [] {
        static CurlLibrary lib;
        auto opened = openCurlLibrary(kSystemCurl);
        if (!opened.ok()) return Outcome<const CurlLibrary*>::failure(opened.error());
        lib = opened.value();
        const CURLcode rc = lib.globalInit(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) return Outcome<const CurlLibrary*>::failure(lib.easyStrerror(rc));
        return Outcome<const CurlLibrary*>::success(&lib);
    }();
    return loaded;
}

}  // namespace qz::platform
