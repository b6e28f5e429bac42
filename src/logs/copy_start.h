#pragma once

#include <cstdint>
#include <string_view>

#include "logs/local_date_time.h"

namespace sorrel {

// Whether a line of a product log starts the copy of its recent part: a header line whose
// date-time is at or after the cutoff or cannot be read. Lines that cannot be headers are settled
// by their first byte, and a plain old date-time at the start settles a line before the header
// pattern is tried: header or not, such a line is passed over.
class CopyStartTest {
 public:
  explicit CopyStartTest(const LocalDateTime& cutoff);

  // `line` is decoded text: one line with its line feed when it has one (the header pattern is
  // applied to it as it stands).
  bool starts_copy(std::string_view line) const;

 private:
  LocalDateTime cutoff_;
  std::int64_t cutoff_seconds_;
};

}  // namespace sorrel
