/*
 * Builds the timeline in two passes over the shown rows, both through walk_dated_headers. The
 * first finds the earliest and latest times, from which the bucket length, the aligned start and
 * the bucket count follow; the second counts each dated header into its bucket. Cancelling during
 * either pass discards the result, while a log with nothing dated still yields a timeline, without
 * buckets.
 */
#include "logs/log_timeline.h"

#include <algorithm>
#include <limits>

namespace sorrel {
namespace {

constexpr std::int64_t MINUTE = 60, HOUR = 3600, DAY = 86400, WEEK = 7 * DAY;
// Must stay in ascending order, because the first length that fits is taken.
constexpr std::int64_t BUCKET_LENGTHS[] = {MINUTE,      2 * MINUTE, 5 * MINUTE, 10 * MINUTE, 15 * MINUTE,
                                           30 * MINUTE, HOUR,       2 * HOUR,   3 * HOUR,    6 * HOUR,
                                           12 * HOUR,   DAY,        2 * DAY,    WEEK};
constexpr std::size_t CANCEL_CHECK_ROWS = 1 << 18;

// Division truncates toward zero, so negative values need a correction: -30 with step 60 gives
// -60, not 0.
std::int64_t floor_to(std::int64_t value, std::int64_t step) {
  const std::int64_t quotient = value / step;
  return (value % step != 0 && value < 0 ? quotient - 1 : quotient) * step;
}

// Calls `visit(row, time, level)` for each shown header line with a readable date-time, in row
// order; counts the undated ones. False when cancelled.
template <typename Visit>
bool walk_dated_headers(const ShownLogLines& lines, const std::atomic<bool>* cancel, std::uint64_t& undated,
                        Visit visit) {
  const LogIndex& index = *lines.index;
  const std::uint32_t* shown = lines.selection->lines.data();
  const std::size_t rows = lines.size();
  // Moves only forward, past the entries of hidden headers too, so the walk is linear; this relies
  // on the shown line numbers ascending.
  std::size_t entry = 0;
  // Reset here so that the second pass does not double the count.
  undated = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    // Row 0 is checked too, so a flag set beforehand stops the walk at once. Relaxed order is
    // enough, as no other data is read on the strength of the flag.
    if (cancel != nullptr && row % CANCEL_CHECK_ROWS == 0 && cancel->load(std::memory_order_relaxed)) return false;
    const std::uint32_t line = shown[row];
    if (!index.is_header(line)) continue;
    while (index.entry_first_line(entry) < line) ++entry;  // header lines start entries, in order
    const std::int64_t time = index.entry_time(entry);
    if (time == LogIndex::NO_TIME) {
      ++undated;
      continue;
    }
    visit(row, time, index.level(line));
  }
  return true;
}

}  // namespace

std::uint32_t LogTimeline::Bucket::total() const {
  std::uint32_t sum = 0;
  for (const std::uint32_t count : counts) sum += count;
  return sum;
}

std::uint32_t LogTimeline::largest_total() const {
  std::uint32_t largest = 0;
  for (const Bucket& bucket : buckets) largest = std::max(largest, bucket.total());
  return largest;
}

std::int64_t timeline_bucket_seconds(std::int64_t span_seconds, std::size_t max_buckets) {
  // A span that starts inside a bucket can touch span / length + 2 of them. For 3600 seconds and a
  // limit of 60, minutes give 62 and fail, two minutes give 32 and fit. The floor of 2 lets the
  // search end even for a limit of 0 or 1.
  const auto fits = [&](std::int64_t length) {
    return static_cast<std::uint64_t>(span_seconds / length) + 2 <= std::max<std::size_t>(max_buckets, 2);
  };
  for (const std::int64_t length : BUCKET_LENGTHS)
    if (fits(length)) return length;
  std::int64_t weeks = 2;
  while (!fits(weeks * WEEK)) weeks *= 2;
  return weeks * WEEK;
}

std::optional<LogTimeline> compute_timeline(const ShownLogLines& lines, std::size_t max_buckets,
                                            const std::atomic<bool>* cancel) {
  LogTimeline timeline;
  if (lines.size() == 0) return timeline;
  // The bounds start crossed, so first > last afterwards means that no dated header was met.
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  std::int64_t last = std::numeric_limits<std::int64_t>::min();
  if (!walk_dated_headers(lines, cancel, timeline.undated, [&](std::size_t, std::int64_t time, LogLevel) {
        first = std::min(first, time);
        last = std::max(last, time);
      }))
    return std::nullopt;
  if (first > last) return timeline;

  timeline.bucket_seconds = timeline_bucket_seconds(last - first, max_buckets);
  timeline.first_start = floor_to(first, timeline.bucket_seconds);
  // Times 100 to 250 with length 60 start at 60 and need (250 - 60) / 60 + 1 = 4 buckets.
  const auto count = static_cast<std::size_t>((last - timeline.first_start) / timeline.bucket_seconds) + 1;
  timeline.buckets.resize(count);
  // first_row cannot tell this itself, since 0 is both its default and a valid row.
  std::vector<bool> seen(count, false);
  if (!walk_dated_headers(lines, cancel, timeline.undated, [&](std::size_t row, std::int64_t time, LogLevel level) {
        const auto bucket = static_cast<std::size_t>((time - timeline.first_start) / timeline.bucket_seconds);
        LogTimeline::Bucket& into = timeline.buckets[bucket];
        ++into.counts[static_cast<std::size_t>(level)];
        // Rows arrive in ascending order, so the first one to reach a bucket is its smallest.
        if (!seen[bucket]) {
          seen[bucket] = true;
          into.first_row = static_cast<std::uint32_t>(row);
        }
      }))
    return std::nullopt;
  return timeline;
}

}  // namespace sorrel
