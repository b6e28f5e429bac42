#pragma once

#include <string>

#include "report/deflate_stream.h"

namespace sorrel::report {

// Packs every file under `folder` into a new ZIP at `archive_path` (replacing it): deflate at
// zlib's default level, names relative with '/', each entry dated by its file, no folder entries.
// Entries are written in walk order; each file streams from disk in chunks that `settings.workers`
// threads compress side by side, so neither its size nor the thread count changes the memory used
// much. Throws std::runtime_error naming the path on any failure; the archive is then not left
// half-written.
void pack_folder(const std::string& folder, const std::string& archive_path, const DeflateSettings& settings = {});

// Removes `folder` and all it holds as far as possible; failures are skipped, never reported.
void remove_tree_quietly(const std::string& folder) noexcept;

}  // namespace sorrel::report
