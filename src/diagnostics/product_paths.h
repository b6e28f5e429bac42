#pragma once

#include <optional>
#include <string>

#include "platform/system_facts.h"

namespace sorrel {

// "Sorrel Security" inside %ProgramData%; nullopt when the variable is not set.
std::optional<std::string> product_data_directory(const platform::SystemFacts& facts);

// The same, with "C:\ProgramData" standing in for an unset %ProgramData% (the window's defaults).
// That stand-in is a Windows path on every platform, so it is joined with a backslash.
std::string product_data_directory_or_default(const platform::SystemFacts& facts);

// %ProgramData%, or "C:\ProgramData" when it is not set.
std::string program_data_or_default(const platform::SystemFacts& facts);

// "sorrel.log" in the product data directory; with %ProgramData% unset, "Sorrel Security" and
// "sorrel.log" joined with nothing in front: a path relative to the working folder.
std::string current_product_log_path(const platform::SystemFacts& facts);

}  // namespace sorrel
