#pragma once
// What a libcurl transfer saw of its responses. With redirects followed,
// several pass by; only the final one (not a redirect curl follows, not an
// interim 1xx) counts. Fed every header line.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qz::platform {

struct FinalResponse {
    bool seen = false;                           // the final response's headers are complete
    long status = 0;                             // its status code
    std::optional<std::uint64_t> contentLength;  // its Content-Length, when given

    void onHeaderLine(const char* data, std::size_t size);

private:
    long current_ = 0;
    bool currentHasLocation_ = false;
    std::optional<std::uint64_t> currentLength_;
};

}  // namespace qz::platform
