#include "platform/foreground.h"

namespace qz::platform {

// The toolkit's raise and activate bring the window forward; the window
// manager decides the rest. Nothing to hand over.
void allowForegroundFor(std::uint64_t) {}

void bringWindowForward(std::uintptr_t) {}

}  // namespace qz::platform
