#pragma once

#include <memory>

#include "platform/command_runner.h"

namespace sorrel::platform::win32 {

// Console programs started hidden with CreateProcessW, their whole process tree held in a job object.
std::shared_ptr<const CommandRunner> make_command_runner();

}  // namespace sorrel::platform::win32
