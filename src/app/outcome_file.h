#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// Writes `document` as indented UTF-8 JSON to `path`, replacing it whole (through a temporary file
// created exclusively beside it); throws std::runtime_error naming the path when it cannot.
void write_outcome_file(const std::string& path, const Value& document);

}  // namespace sorrel
