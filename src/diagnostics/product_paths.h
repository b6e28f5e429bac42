#pragma once

#include <optional>
#include <string>

#include "platform/system_facts.h"

namespace sorrel {

// "Sorrel Security" inside %ProgramData%; nullopt when the variable is not set.
std::optional<std::string> product_data_directory(const platform::SystemFacts& facts);

// The same, with "C:\ProgramData" standing in for an unset %ProgramData% (the window's defaults).
std::string product_data_directory_or_default(const platform::SystemFacts& facts);

// %ProgramData%, or "C:\ProgramData" when it is not set.
std::string program_data_or_default(const platform::SystemFacts& facts);

}  // namespace sorrel
