// The HTTPS GET through WinHTTP, part of every Windows: the user's proxy
// settings, the system's certificate store and its own TLS. Redirects are
// followed here, one request per hop, so each hop's scheme is checked before
// anything is sent to it (WinHTTP's own redirect policy would let an
// http-to-http hop through once the chain has left https).
#include "platform/https_get.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <variant>
#include <vector>

#include "platform/https_gate.h"
#include "platform/redirect_target.h"
#include "platform/utf16_text.h"
#include "platform/win32/wide_text.h"

namespace qz::platform {
namespace {

using Clock = std::chrono::steady_clock;

class Internet {
public:
    explicit Internet(HINTERNET h = nullptr) : h_(h) {}
    ~Internet() {
        if (h_) WinHttpCloseHandle(h_);
    }
    Internet(const Internet&) = delete;
    Internet& operator=(const Internet&) = delete;
    Internet& operator=(Internet&& other) noexcept {
        if (this != &other) {
            if (h_) WinHttpCloseHandle(h_);
            h_ = other.h_;
            other.h_ = nullptr;
        }
        return *this;
    }
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

// WinHTTP's errors in words; Windows has texts for them in winhttp.dll,
// Wine does not, so the words are ours and the code follows.
std::string describe(DWORD code) {
    const char* what = nullptr;
    switch (code) {
    case ERROR_WINHTTP_CANNOT_CONNECT: what = "could not connect to the server"; break;
    case ERROR_WINHTTP_CONNECTION_ERROR: what = "the connection to the server was reset"; break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: what = "the server's name could not be resolved"; break;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        what = "the server's certificate was not accepted or the secure connection failed";
        break;
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: what = "the server's certificate is for another name"; break;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: what = "the server's certificate has expired"; break;
    case ERROR_WINHTTP_SECURE_INVALID_CA: what = "the server's certificate is not from a trusted authority"; break;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: what = "the request timed out"; break;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: what = "the server's answer is not HTTP"; break;
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: what = "the address's scheme is not supported"; break;
    case ERROR_WINHTTP_INVALID_URL: what = "the address is not valid"; break;
    case ERROR_NOT_ENOUGH_MEMORY: what = "out of memory"; break;
    default: what = "the request failed"; break;
    }
    return std::string(what) + " (WinHTTP error " + std::to_string(code) + ")";
}

// A limit ran out: WinHTTP's own code, or the socket's (Wine hands the
// socket's WSAETIMEDOUT through when a read outlasts the receive limit).
bool timedOut(DWORD err) { return err == ERROR_WINHTTP_TIMEOUT || err == WSAETIMEDOUT; }

HttpsOutcome ended(HttpsEnd end, std::string detail = {}) { return {end, std::move(detail), false, false}; }

std::optional<std::wstring> header(HINTERNET request, DWORD which) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
}

std::string narrow(const std::wstring& w) {
    return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
}

std::optional<std::uint64_t> contentLength(HINTERNET request) {
    const auto text = header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    if (!text) return std::nullopt;
    const std::string value = narrow(*text);
    std::uint64_t length = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return length;
}

bool isFollowedRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// WinHTTP's limits are whole milliseconds in an int; 0 is "none" for us and
// "infinite" for it alike.
int asTimeout(std::chrono::milliseconds t) {
    return static_cast<int>(std::min<long long>(t.count() < 0 ? 0 : t.count(), 0x7fffffff));
}

class Transfer {
public:
    Transfer(const HttpsRequest& request, HttpsReceiver& receiver)
        : request_(request), receiver_(receiver), start_(Clock::now()) {}

    HttpsOutcome run() {
        session_ = Internet(WinHttpOpen(widen(request_.userAgent).c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        // Before Windows 8.1 the user's settings are only there as the default proxy.
        if (!session_) {
            session_ = Internet(WinHttpOpen(widen(request_.userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                            WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
        }
        if (!session_) return ended(HttpsEnd::ClientFailed, describe(GetLastError()));

        std::string url = request_.url;
        for (int hop = 0;; ++hop) {
            if (httpsGate().closing()) return ended(HttpsEnd::Closing, kHttpsClosingText);
            HttpsOutcome out = one(url);
            out.redirected = hop > 0;
            if (!redirect_) return out;
            if (hop + 1 > request_.maxRedirects) {
                out = ended(HttpsEnd::Failed, "more than " + std::to_string(request_.maxRedirects) +
                                                  " redirects, the last to " + *redirect_);
                out.redirected = true;
                return out;
            }
            url = *redirect_;
            redirect_.reset();
        }
    }

private:
    // The time left of the whole request's limit, or none.
    std::optional<std::chrono::milliseconds> answerLeft() const {
        if (request_.answerTimeout.count() <= 0) return std::nullopt;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
        return std::max(std::chrono::milliseconds(1), request_.answerTimeout - spent);
    }

    // How long a read may wait for the next bytes, and which limit that is.
    std::pair<std::chrono::milliseconds, HttpsEnd> readLimit() const {
        const auto left = answerLeft();
        const auto quiet = request_.quietTimeout;
        if (left && (quiet.count() <= 0 || *left <= quiet)) return {*left, HttpsEnd::AnswerTimedOut};
        if (quiet.count() > 0) return {quiet, HttpsEnd::QuietTimedOut};
        return {std::chrono::milliseconds(0), HttpsEnd::AnswerTimedOut};
    }

    // Every WinHTTP option the transfer sets, checked: a limit or a feature
    // the client refused would change what the request does.
    static std::optional<HttpsOutcome> setOption(HINTERNET handle, DWORD option, DWORD value) {
        if (WinHttpSetOption(handle, option, &value, sizeof value)) return std::nullopt;
        return ended(HttpsEnd::ClientFailed, describe(GetLastError()));
    }

    static std::optional<HttpsOutcome> setReceiveTimeout(HINTERNET request, std::chrono::milliseconds t) {
        const DWORD ms = static_cast<DWORD>(asTimeout(t));
        if (auto failed = setOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, ms)) return failed;
        return setOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, ms);
    }

    // Where one hop goes: the host, its port and the path with the query
    // (never the fragment).
    struct Target {
        std::wstring host;
        INTERNET_PORT port = 0;
        std::wstring path;
    };

    static std::variant<Target, HttpsOutcome> target(const std::string& url) {
        const std::wstring wideUrl = widen(url);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
        if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts)) {
            const DWORD err = GetLastError();
            if (err == ERROR_WINHTTP_UNRECOGNIZED_SCHEME) return ended(HttpsEnd::NotHttps);
            return ended(HttpsEnd::Failed, describe(err));
        }
        if (parts.nScheme != INTERNET_SCHEME_HTTPS) return ended(HttpsEnd::NotHttps);
        Target out{std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                   std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
        out.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        const std::size_t fragment = out.path.find(L'#');
        if (fragment != std::wstring::npos) out.path.resize(fragment);
        if (out.path.empty()) out.path = L"/";
        return out;
    }

    // Connects and sends the request, within the connect limit.
    std::optional<HttpsOutcome> connectAndSend(const Target& where, Internet& connection, Internet& request) {
        // Resolution, TCP and TLS each within the connect limit; the TLS
        // handshake's own reads and writes run under the send and receive
        // limits, which are therefore the connect limit until the request is out.
        const int connect = asTimeout(request_.connectTimeout);
        if (!WinHttpSetTimeouts(session_.get(), connect, connect, connect, connect)) {
            return ended(HttpsEnd::ClientFailed, describe(GetLastError()));
        }
        connection = Internet(WinHttpConnect(session_.get(), where.host.c_str(), where.port, 0));
        if (!connection) return ended(HttpsEnd::Failed, describe(GetLastError()));
        request = Internet(WinHttpOpenRequest(connection.get(), L"GET", where.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH));
        if (!request) return ended(HttpsEnd::Failed, describe(GetLastError()));
        if (auto failed = setOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS)) {
            return failed;
        }
        std::wstring headers;
        for (const auto& [name, value] : request_.headers) headers += widen(name) + L": " + widen(value) + L"\r\n";
        if (!WinHttpSendRequest(request.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                headers.empty() ? 0 : DWORD(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
            const DWORD err = GetLastError();
            return ended(timedOut(err) ? HttpsEnd::ConnectTimedOut : HttpsEnd::Failed, describe(err));
        }
        return std::nullopt;
    }

    // Waits for the answer's head, under the answer and quiet limits; its status.
    std::variant<DWORD, HttpsOutcome> status(HINTERNET request) const {
        const auto [limit, limitEnd] = readLimit();
        if (auto failed = setReceiveTimeout(request, limit)) return *failed;
        if (!WinHttpReceiveResponse(request, nullptr)) {
            const DWORD err = GetLastError();
            return ended(timedOut(err) ? limitEnd : HttpsEnd::Failed, describe(err));
        }
        DWORD code = 0;
        DWORD size = sizeof code;
        if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
            return ended(HttpsEnd::Failed, describe(GetLastError()));
        }
        return code;
    }

    // Hands the body to the receiver as it comes, until it ends or a limit,
    // the receiver or the program's closing stops it.
    HttpsOutcome body(HINTERNET request, HttpsOutcome out) {
        std::vector<char> buffer(256 * 1024);
        std::uint64_t received = 0;
        for (;;) {
            const auto [limit, limitEnd] = readLimit();
            if (auto failed = setReceiveTimeout(request, limit)) {
                out.end = failed->end;
                out.detail = failed->detail;
                return out;
            }
            // Waits for the next bytes and reads only those: a read of a
            // whole buffer may wait for all of it (Wine's does), and a slow
            // trickle would reach the speed watch only at the end.
            DWORD available = 0;
            DWORD got = 0;
            if (!WinHttpQueryDataAvailable(request, &available) ||
                (available > 0 && !WinHttpReadData(request, buffer.data(),
                                                   std::min(available, static_cast<DWORD>(buffer.size())), &got))) {
                const DWORD err = GetLastError();
                out.end = timedOut(err) ? limitEnd : HttpsEnd::Failed;
                out.detail = describe(err);
                return out;
            }
            if (got == 0) return out;
            if (!receiver_.onBody(buffer.data(), got)) {
                out.end = HttpsEnd::Stopped;
                return out;
            }
            received += got;
            // WinHTTP's blocking calls cannot be interrupted from here: a
            // closing program stops the transfer between reads.
            if (httpsGate().closing()) {
                out.end = HttpsEnd::Closing;
                out.detail = kHttpsClosingText;
                return out;
            }
            if (!receiver_.onTick(received)) {
                out.end = HttpsEnd::Stopped;
                return out;
            }
            if (const auto left = answerLeft(); left && *left <= std::chrono::milliseconds(1)) {
                out.end = HttpsEnd::AnswerTimedOut;
                return out;
            }
        }
    }

    // One hop: a redirect it answers is left in redirect_ for run().
    HttpsOutcome one(const std::string& url) {
        auto where = target(url);
        if (auto* failed = std::get_if<HttpsOutcome>(&where)) return *failed;
        Internet connection;
        Internet request;
        if (auto failed = connectAndSend(std::get<Target>(where), connection, request)) return *failed;
        auto answered = status(request.get());
        if (auto* failed = std::get_if<HttpsOutcome>(&answered)) return *failed;
        const DWORD code = std::get<DWORD>(answered);
        if (isFollowedRedirect(code)) {
            if (const auto location = header(request.get(), WINHTTP_QUERY_LOCATION)) {
                redirect_ = redirectTarget(url, narrow(*location));
                return ended(HttpsEnd::Complete);
            }
        }
        HttpsOutcome out = ended(HttpsEnd::Complete);
        out.responseSeen = true;
        if (!receiver_.onResponse(static_cast<long>(code), contentLength(request.get()))) {
            out.end = HttpsEnd::Stopped;
            return out;
        }
        return body(request.get(), std::move(out));
    }

    const HttpsRequest& request_;
    HttpsReceiver& receiver_;
    Clock::time_point start_;
    Internet session_;
    std::optional<std::string> redirect_;
};

}  // namespace

HttpsOutcome httpsGet(const HttpsRequest& request, HttpsReceiver& receiver) {
    // Held until the transfer's handles are closed.
    const HttpsGate::Pass pass = httpsGate().enter();
    if (!pass) return ended(HttpsEnd::Closing, kHttpsClosingText);
    return Transfer(request, receiver).run();
}

}  // namespace qz::platform
