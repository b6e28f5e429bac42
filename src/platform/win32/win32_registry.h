#pragma once

#include <memory>

#include "platform/registry.h"

namespace sorrel::platform::win32 {

// The registry of this computer, in the process's own view (no view flag).
std::shared_ptr<const Registry> make_registry();

}  // namespace sorrel::platform::win32
