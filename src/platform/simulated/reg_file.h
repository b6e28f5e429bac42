#pragma once

#include <string>
#include <string_view>

#include "platform/simulated/registry_tree.h"

namespace sorrel::platform {

// Parses the text format that the Registry Editor exports (UTF-8 with or without BOM, or UTF-16LE
// with BOM) into `tree`. Throws std::runtime_error naming `source` and the line of the problem.
void parse_reg_file(std::string_view bytes, const std::string& source, RegistryTree& tree);

// Reads and parses the file; a missing file leaves the tree empty.
void load_reg_file(const std::string& path, RegistryTree& tree);

}  // namespace sorrel::platform
