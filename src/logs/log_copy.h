#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/records.h"
#include "logs/byte_sink.h"
#include "logs/local_date_time.h"
#include "logs/log_gatherer_interface.h"

namespace sorrel {

inline constexpr std::size_t default_copy_block_size = 1 << 20;
inline constexpr std::size_t default_held_line_limit = 1 << 20;

// Copies the recent part of one product log into `merged`: lines are tested until the first
// header line at or after `cutoff` (or with a date-time that cannot be read); that line and
// everything after it is copied untested, with CR LF line breaks, then one closing line break.
// Returns whether such a line was found (nothing is written when not). The file is read in blocks
// of `block_size`; a line start longer than `held_line_limit` is no longer held whole but decided
// from its start. Throws std::runtime_error when reading or writing fails, when `source` is not a
// regular file, or when a block is read at or after `deadline`; what was written stays.
bool copy_recent_part(const std::filesystem::path& source, const LocalDateTime& cutoff, ByteSink& merged,
                      std::size_t block_size = default_copy_block_size,
                      std::size_t held_line_limit = default_held_line_limit,
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// How the product-log copy reaches its files; tests swap the merged file or shrink the blocks.
struct LogCopySettings {
  std::size_t block_size = default_copy_block_size;
  // How long one file may be read: a log that never stops growing ends the file's copy, not the run.
  std::chrono::milliseconds read_time_limit = std::chrono::minutes(2);
  std::function<std::unique_ptr<ByteSink>(const std::filesystem::path&)> create_merged = create_file_sink;
};

// The whole copy of a collection run: finds the product logs in `product_directory`, merges
// their recent parts, newest file first, into "Sorrel.Log" in `run_folder` and reports through
// `log`. `product_directory` is nullopt when %ProgramData% is not set. Throws (ending the run)
// when %ProgramData% is not set, when the directory cannot be listed, or when the window puts
// the cutoff outside the years 1 to 9999.
LogCopyResult copy_product_logs(const std::optional<std::string>& product_directory, const std::string& run_folder,
                                const CollectionParams& params, const LocalDateTime& now, const LineSink& log,
                                const LogCopySettings& settings = {});

}  // namespace sorrel
