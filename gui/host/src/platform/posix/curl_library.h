#pragma once
// libcurl, opened when the first HTTPS request is made instead of when the
// program starts. Linked in, the library and the TLS, LDAP, SSH and SASL
// libraries it brings were loaded and initialised before the program's first
// line: about 12 ms of every start, for a library the update check first
// needs after the page has loaded.

#include <curl/curl.h>

#include <string>

#include "platform/outcome.h"

namespace qz::platform {

// The libcurl functions the HTTPS calls use, with libcurl's own signatures.
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* handle) = nullptr;
    CURLcode (*easyGetinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* handle) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*slistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*slistFreeAll)(curl_slist* list) = nullptr;
};

// Opens the library by `name` (its soname) and finds every function, or says
// why it could not. Each call opens it again; the program keeps one (below).
Outcome<CurlLibrary> openCurlLibrary(const std::string& name);

// The system's libcurl, opened and globally initialised once for the
// program's life (thread-safe), or the reason it is not available; the
// answer of the first call holds for every later one.
const Outcome<const CurlLibrary*>& systemCurl();

}  // namespace qz::platform
