#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "logs/log_index.h"

namespace sorrel {

// One look at a followed log file against the index loaded from it.
struct FollowStep {
  enum class Kind {
    unchanged,  // nothing new, or only part of a line so far
    grown,      // `index` holds the new whole lines too
    restart,    // the file shrank or was replaced: load it again from the start
    missing,    // the file is not there now (set aside, not yet started again)
  };
  Kind kind = Kind::unchanged;
  std::shared_ptr<const LogIndex> index;  // grown only
  std::size_t first_new_line = 0;         // grown only: the first line the step added
  std::uint64_t bytes_read = 0;           // bytes read from the file for this step
};

// Reads what was appended to `path` since `index` was read, and indexes its whole lines only:
// a last line without its line break waits for the next look. A file that is now shorter than
// what was read, or whose bytes before that point differ from the index's, was replaced.
// `max_bytes` bounds one step's read; the rest comes with the next.
FollowStep follow_step(const std::string& path, const std::shared_ptr<const LogIndex>& index,
                       std::size_t max_bytes = std::size_t{64} << 20);

}  // namespace sorrel
