#pragma once
// One GET over HTTPS through the system's own HTTP stack (libcurl on POSIX,
// WinHTTP on Windows): certificates checked against the system's trust
// store, the system's proxy settings where the system has them, https only
// (a redirect to any other scheme ends the request), at most 10 redirects
// followed. The caller sees only the final response and decides what to
// keep; the rules about sizes, stalls and texts are the caller's.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz::platform {

struct HttpsRequest {
    std::string url;
    std::string userAgent;
    std::vector<std::pair<std::string, std::string>> headers;  // sent with every request of the chain
    // Name resolution, TCP and TLS together.
    std::chrono::milliseconds connectTimeout{15000};
    // The whole request, redirects included; zero for none.
    std::chrono::milliseconds answerTimeout{0};
    // The request ends when no byte arrives for this long (the caller's
    // stall watch sees the quiet through onTick as well); zero for none.
    std::chrono::milliseconds quietTimeout{0};
    int maxRedirects = 10;
};

// What the request hands to its caller, in this order: the final response's
// status and announced length once, its body in pieces, and ticks with the
// body bytes so far (after every piece, and about once a second in between
// where the system's stack can tell; where it cannot, quietTimeout ends a
// silent transfer). Any false answer stops the request at once
// (HttpsEnd::Stopped). Every request also stops, or is refused, once the
// program's HTTPS gate closes (HttpsEnd::Closing).
class HttpsReceiver {
public:
    virtual ~HttpsReceiver() = default;
    virtual bool onResponse(long status, std::optional<std::uint64_t> contentLength) = 0;
    virtual bool onBody(const char* data, std::size_t size) = 0;
    virtual bool onTick(std::uint64_t received) = 0;
};

enum class HttpsEnd {
    Complete,         // the final response arrived whole (any status)
    Stopped,          // the receiver said stop
    Closing,          // the program is exiting: refused, or stopped in flight (see https_gate.h)
    NotHttps,         // the address, or one redirected to, is not https
    ConnectTimedOut,  // no secured connection within connectTimeout
    AnswerTimedOut,   // connected, but not answered in full within answerTimeout
    QuietTimedOut,    // nothing arrived for quietTimeout
    CutShort,         // the connection ended before the announced length
    Failed,           // anything else: name resolution, TLS, certificate, too many redirects
    ClientFailed,     // the HTTP stack could not be set up
};

// The detail of every HttpsEnd::Closing, on both systems.
inline constexpr const char* kHttpsClosingText = "the program is closing";

struct HttpsOutcome {
    HttpsEnd end = HttpsEnd::Failed;
    std::string detail;         // the system's text for Failed, ClientFailed, CutShort
    bool redirected = false;    // at least one redirect was followed
    bool responseSeen = false;  // onResponse was called
};

// Blocks until the request is over; callers run it off the UI thread.
HttpsOutcome httpsGet(const HttpsRequest& request, HttpsReceiver& receiver);

}  // namespace qz::platform
