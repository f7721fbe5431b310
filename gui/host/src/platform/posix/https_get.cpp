// The HTTPS GET through libcurl: a fresh easy handle per call, the
// certificate and host checks pinned on, redirects followed within https.
// libcurl is opened by the first request (curl_library.h).
#include "platform/https_get.h"

#include <memory>

#include "platform/https_gate.h"
#include "platform/posix/curl_library.h"
#include "platform/posix/final_response.h"

namespace qz::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The cleanup function comes from the library loaded at run time, so the deleter carries a pointer
// to its table, which must outlive the handle.
struct EasyDeleter {
    const CurlLibrary* curl;
    void operator()(CURL* h) const { curl->easyCleanup(h); }
};
struct SlistDeleter {
    const CurlLibrary* curl;
    void operator()(curl_slist* l) const { curl->slistFreeAll(l); }
};

// State shared by the libcurl callbacks and httpsGet. A callback can only abort with a generic
// libcurl error, so stopped, closing and quiet record the real reason for httpsGet to read after
// the transfer.
struct Transfer {
    HttpsReceiver* receiver = nullptr;
    FinalResponse response;
    bool announced = false;
    bool stopped = false;
    std::uint64_t received = 0;
    std::chrono::milliseconds quietTimeout{0};
    // Value of received when progress was last noticed; quietSince is the time of that notice. The
    // clock starts with the Transfer, so time spent connecting counts as quiet too.
    std::uint64_t quietBytes = 0;
    Clock::time_point quietSince = Clock::now();
    bool quiet = false;
    bool closing = false;

    // The final response's head is complete: tell the receiver once.
    bool announce() {
        // True also means "nothing to tell yet" or "already told"; false comes only from a
        // receiver that declines the response.
        if (announced || !response.seen) return true;
        announced = true;
        return receiver->onResponse(response.status, response.contentLength);
    }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->response.onHeaderLine(data, size * count);
    if (!t->announce()) {
        t->stopped = true;
        // A return value other than the byte count makes libcurl abort the transfer.
        return 0;
    }
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Claiming all n bytes keeps the transfer going while they are dropped; received then counts
    // only bytes the receiver accepted.
    if (!t->response.seen) return n;  // a redirect's own body
    if (!t->receiver->onBody(data, n)) {
        t->stopped = true;
        return 0;
    }
    t->received += n;
    return n;
}

// libcurl calls this regularly even when no data flows, which lets a stalled transfer notice the
// closing gate or its quiet timeout. Any nonzero result aborts the transfer.
int onTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (httpsGate().closing()) {
        t->closing = true;
        return 1;
    }
    const auto now = Clock::now();
    // Progress is judged between calls: with a quiet timeout of 30 s and new bytes last noticed at
    // second 10, the first call at second 40 or later aborts. A timeout of 0 turns the check off.
    if (t->received != t->quietBytes) {
        t->quietBytes = t->received;
        t->quietSince = now;
    } else if (t->quietTimeout.count() > 0 && now - t->quietSince >= t->quietTimeout) {
        t->quiet = true;
        return 1;
    }
    if (!t->receiver->onTick(t->received)) {
        t->stopped = true;
        return 1;
    }
    return 0;
}

std::string describe(const CurlLibrary& curl, CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl.easyStrerror(code));
}

HttpsOutcome ended(HttpsEnd end, std::string detail = {}) { return {end, std::move(detail), false, false}; }

}  // namespace

// Blocks until the transfer ends; the receiver is called from within easyPerform, on the calling
// thread. Failures before that point return early with responseSeen and redirected false.
// Afterwards the callbacks' flags and libcurl's code are combined into one HttpsEnd.
HttpsOutcome httpsGet(const HttpsRequest& request, HttpsReceiver& receiver) {
    // Held until the easy handle is cleaned up (declared first, released last).
    const HttpsGate::Pass pass = httpsGate().enter();
    if (!pass) return ended(HttpsEnd::Closing, kHttpsClosingText);
    const auto& loaded = systemCurl();
    if (!loaded.ok()) return ended(HttpsEnd::ClientFailed, loaded.error());
    const CurlLibrary& curl = *loaded.value();
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit(), EasyDeleter{&curl});
    if (!easy) return ended(HttpsEnd::ClientFailed, curl.easyStrerror(CURLE_FAILED_INIT));
    CURL* h = easy.get();

    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        curl_slist* grown = curl.slistAppend(list, (name + ": " + value).c_str());
        // A failed append returns null and leaves the old list intact, so that list is kept in its
        // own variable and freed here; no owner holds it yet.
        if (!grown) {
            curl.slistFreeAll(list);
            return ended(HttpsEnd::ClientFailed, curl.easyStrerror(CURLE_OUT_OF_MEMORY));
        }
        list = grown;
    }
    // libcurl keeps only the pointer to this list, so it must live until easyPerform has returned.
    std::unique_ptr<curl_slist, SlistDeleter> headers(list, SlistDeleter{&curl});

    Transfer transfer;
    transfer.receiver = &receiver;
    transfer.quietTimeout = request.quietTimeout;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Certificate and host checks are libcurl's defaults (on, against the
    // system's trust store); they are set here so no build can lose them.
    const CURLcode setup[] = {
        curl.easySetopt(h, CURLOPT_ERRORBUFFER, errorBuffer),
        curl.easySetopt(h, CURLOPT_URL, request.url.c_str()),
        curl.easySetopt(h, CURLOPT_HTTPGET, 1L),
        curl.easySetopt(h, CURLOPT_USERAGENT, request.userAgent.c_str()),
        curl.easySetopt(h, CURLOPT_HTTPHEADER, headers.get()),
        curl.easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L),
        curl.easySetopt(h, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects)),
        curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "https"),
        curl.easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"),
        curl.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L),
        curl.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L),
        curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L),
        curl.easySetopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L),
        curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count())),
        curl.easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.answerTimeout.count())),
        curl.easySetopt(h, CURLOPT_HEADERFUNCTION, onHeader),
        curl.easySetopt(h, CURLOPT_HEADERDATA, &transfer),
        curl.easySetopt(h, CURLOPT_WRITEFUNCTION, onBody),
        curl.easySetopt(h, CURLOPT_WRITEDATA, &transfer),
        curl.easySetopt(h, CURLOPT_XFERINFOFUNCTION, onTransferInfo),
        curl.easySetopt(h, CURLOPT_XFERINFODATA, &transfer),
        curl.easySetopt(h, CURLOPT_NOPROGRESS, 0L),
    };
    // The options were all applied, in order, when the array was built; this reports the first
    // that failed. The error buffer is set first so that later failures can leave their text in
    // it.
    for (CURLcode rc : setup) {
        if (rc != CURLE_OK) return ended(HttpsEnd::ClientFailed, describe(curl, rc, errorBuffer));
    }

    const CURLcode rc = curl.easyPerform(h);
    long redirects = 0;
    curl.easyGetinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
    HttpsOutcome out = ended(HttpsEnd::Complete);
    out.redirected = redirects > 0;
    if (rc == CURLE_OK && !transfer.announced) {
        // A final response without a head libcurl handed over (it cannot
        // happen over HTTP/1.1 and 2, but the status is there regardless).
        long status = 0;
        curl.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
        transfer.announced = true;
        if (!receiver.onResponse(status, std::nullopt)) transfer.stopped = true;
    }
    out.responseSeen = transfer.announced;
    // The flags go before rc: an abort by a callback gives rc an error that would otherwise end up
    // as Failed. A receiver that declined just above is Stopped even though rc is CURLE_OK.
    if (transfer.stopped) {
        out.end = HttpsEnd::Stopped;
    } else if (transfer.closing) {
        out.end = HttpsEnd::Closing;
        out.detail = kHttpsClosingText;
    } else if (transfer.quiet) {
        out.end = HttpsEnd::QuietTimedOut;
    } else if (rc == CURLE_OK) {
        out.end = HttpsEnd::Complete;
    } else if (rc == CURLE_UNSUPPORTED_PROTOCOL) {
        // Reached when the request's URL or a redirect's target has a scheme other than https,
        // since both protocol lists allow nothing else.
        out.end = HttpsEnd::NotHttps;
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        // Every request is https: the connection stands once TLS is through.
        curl_off_t secured = 0;
        curl.easyGetinfo(h, CURLINFO_APPCONNECT_TIME_T, &secured);
        // The time stays 0 until a TLS handshake completes: 0 means the connection never stood,
        // while 85000 (microseconds) means it did and the answer took too long.
        out.end = secured == 0 ? HttpsEnd::ConnectTimedOut : HttpsEnd::AnswerTimedOut;
    } else if (rc == CURLE_PARTIAL_FILE) {
        // The connection closed before the announced Content-Length had arrived.
        out.end = HttpsEnd::CutShort;
        out.detail = describe(curl, rc, errorBuffer);
    } else {
        out.end = HttpsEnd::Failed;
        out.detail = describe(curl, rc, errorBuffer);
    }
    return out;
}

}  // namespace qz::platform
