/*
 * Declares the factory that supplies the Win32 system facts as a shared, read-only object.
 */
#pragma once

#include <memory>

#include "platform/system_facts.h"

namespace sorrel::platform::win32 {

std::shared_ptr<const SystemFacts> make_system_facts();

}  // namespace sorrel::platform::win32
