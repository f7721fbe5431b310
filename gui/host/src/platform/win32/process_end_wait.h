#pragma once
// The Windows stop of capture, with its kill step as a parameter (taskkill
// in killByImageName), so its wait can be shown to hold for a kill that
// completes after the kill step has returned.

#include <functional>
#include <string_view>

namespace qz::platform {

// Takes every process of this image name the user may watch, runs `end`,
// then waits up to `limitMs` in all for those processes to be gone.
void endByImageNameAndWait(std::string_view imageName, const std::function<void()>& end, unsigned long limitMs);

}  // namespace qz::platform
