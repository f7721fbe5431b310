#include "platform/url_opener.h"

#include "platform/posix/program_launch.h"

namespace qz::platform {

// The desktop's default-application opener stands in for the system's URL
// handler. It may live as long as the browser it starts, so it gets none of
// the host's open files and its output goes nowhere.
std::optional<std::string> openInDefaultBrowser(const std::string& url) {
    if (auto error = posix::launchDetached({"xdg-open", url}, posix::Output::Discarded)) {
        return "failed to open URL: " + *error;
    }
    return std::nullopt;
}

}  // namespace qz::platform
