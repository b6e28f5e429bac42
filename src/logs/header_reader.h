#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "logs/log_header.h"

namespace sorrel {

// The header test and date-time of line after line, for the log index: exactly what
// match_header_line and header_datetime_seconds give, with the usual shape
// "NN/NN/NN NN:NN:NN [n](n) [Word]" in ASCII read at fixed places in one go and the day of the
// last header kept, since neighbouring lines mostly share it. Anything else goes the long way.
class HeaderReader {
 public:
  static constexpr std::int64_t NO_TIME = std::numeric_limits<std::int64_t>::min();
  // Plain fields, filled only for a header line: an optional here costs a stall per line.
  struct Header {
    LogLevel level;
    std::int64_t seconds;  // NO_TIME when the date-time names no real one
  };

  // Whether the line (without its terminator, not blank) is a header line, and if so its fields.
  bool read(const char* line, std::size_t size, Header& out);

 private:
  // The fixed-place reading of a header of the usual shape; false for any other line.
  bool read_usual(const unsigned char* line, std::size_t size, Header& out);
  // The date's first second, or NO_TIME when it names no real day.
  std::int64_t day_seconds(std::uint64_t date, const unsigned char* line);

  std::uint64_t day_key_ = ~std::uint64_t{0};  // the last date's digit values; no date has these
  std::int64_t day_seconds_ = NO_TIME;
};

}  // namespace sorrel
