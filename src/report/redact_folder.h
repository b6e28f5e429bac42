#pragma once

#include <string>

#include "report/redaction.h"

namespace sorrel {

// Rewrites every file under `folder` with its personal data replaced, line by line so that a
// large product log never sits in memory. Two passes: the first learns the identities of every
// file, so a user named only late in one file is replaced everywhere. Throws std::runtime_error
// naming the file on a read or write failure.
void redact_folder(const std::string& folder, Redactor& redactor);

// "<dir>/SorrelSupport<stamp>-redaction-map.txt" beside the archive "<dir>/SorrelSupport<stamp>.zip".
std::string redaction_map_path(const std::string& archive_path);

// Writes the token map (a heading, then "token<TAB>value" lines); throws on failure.
void write_redaction_map(const std::string& path, const Redactor& redactor);

}  // namespace sorrel
