#pragma once
// A value or the error text the page sees: the platform layer's outcome type,
// used by every layer.

#include "platform/outcome.h"

namespace qz::core {

using platform::Done;
using platform::Outcome;

}  // namespace qz::core
