#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "logs/log_view_texts.h"

namespace sorrel {

// The shown lines of a log over time: shown header lines counted by level in buckets of equal
// length, chosen from the log's span (a minute up to days). Header lines without a readable
// date-time are counted apart, not in any bucket; continuation lines go with their header.
struct LogTimeline {
  struct Bucket {
    std::array<std::uint32_t, LOG_LEVEL_COUNT> counts{};  // LogLevel order
    std::uint32_t first_row = 0;                          // the first shown row dated in the bucket
    std::uint32_t total() const;
  };

  std::int64_t first_start = 0;  // local seconds of the first bucket's start
  std::int64_t bucket_seconds = 0;
  std::vector<Bucket> buckets;  // empty when no shown header line is dated
  std::uint64_t undated = 0;    // shown header lines left out

  std::int64_t bucket_start(std::size_t bucket) const {
    return first_start + static_cast<std::int64_t>(bucket) * bucket_seconds;
  }
  std::uint32_t largest_total() const;
};

// The bucket lengths to choose from, shortest first: the shortest that keeps the count at or
// below `max_buckets` wins; beyond the list, whole weeks.
std::int64_t timeline_bucket_seconds(std::int64_t span_seconds, std::size_t max_buckets);

// nullopt when `cancel` was set on the way.
std::optional<LogTimeline> compute_timeline(const ShownLogLines& lines, std::size_t max_buckets,
                                            const std::atomic<bool>* cancel = nullptr);

}  // namespace sorrel
