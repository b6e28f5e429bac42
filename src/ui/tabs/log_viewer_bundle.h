#pragma once

#include <QString>

namespace sorrel {

// Whether a file of this name is opened as a support bundle when dropped or named on the command
// line: "SorrelSupport*.zip", letter case aside.
bool is_bundle_file_name(const QString& file_name);

}  // namespace sorrel
