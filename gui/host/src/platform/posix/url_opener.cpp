#include "platform/url_opener.h"

#include "platform/posix/program_launch.h"

namespace qz::platform {

// The desktop's default-application opener stands in for the system's URL
// handler. It may live as long as the browser it starts, so it gets none of
// the host's open files and its output goes nowhere.
Outcome<Done> openInDefaultBrowser(const std::string& url) {
    auto launched = posix::launchDetached({"xdg-open", url}, posix::Output::Discarded);
    if (!launched.ok()) return Outcome<Done>::failure("failed to open URL: " + launched.error());
    return launched;
}

}  // namespace qz::platform
