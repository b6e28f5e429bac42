#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sorrel {

// The six levels of a product log line, in the order of the viewer's check boxes.
enum class LogLevel : std::uint8_t { info, debug, warning, trace, error, other };

inline constexpr std::size_t LOG_LEVEL_COUNT = 6;
inline constexpr std::array<std::string_view, LOG_LEVEL_COUNT> LOG_LEVEL_NAMES{"info",  "debug", "warning",
                                                                               "trace", "error", "other"};

inline std::string_view log_level_name(LogLevel level) { return LOG_LEVEL_NAMES[static_cast<std::size_t>(level)]; }

// What the header pattern captures of a header line.
struct HeaderFields {
  std::string_view datetime;  // group 1, character for character
  LogLevel level = LogLevel::other;
};

// The header test of one line without its terminator, with exactly the results of the header
// pattern: a byte-level matcher for the usual ASCII lines, the compiled pattern for the rest.
// nullopt: a continuation line.
std::optional<HeaderFields> match_header_line(std::string_view line);

// The same test through the compiled pattern only; the reference for the fast matcher.
std::optional<HeaderFields> match_header_line_with_pattern(std::string_view line);

// A header date-time read with the first user format, as seconds on a zone-less local time line
// (see local_seconds); nullopt when it names no real date and time (such as month 13).
std::optional<std::int64_t> header_datetime_seconds(std::string_view datetime);

// The same through the user format itself, for a date-time with characters beyond ASCII.
std::optional<std::int64_t> header_datetime_by_user_format(std::string_view datetime);

// Seconds of a zone-less local date-time since 1970-01-01 00:00:00 of the same line.
std::int64_t local_seconds(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second);

}  // namespace sorrel
