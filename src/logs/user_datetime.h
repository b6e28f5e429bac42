#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "logs/local_date_time.h"

namespace sorrel {

// Reads a date-time typed by the user, or the date-time of a log header line, in the first of
// these forms that matches the whole text (white space around it ignored):
//   MM/DD/YY HH:MM:SS, MM/DD/YYYY HH:MM:SS, YYYY-MM-DD HH:MM:SS, MM/DD/YY, MM/DD/YYYY.
// Fields other than years have one or two digits; two-digit years 00-68 are 20xx, 69-99 are 19xx.
// Date-only forms give 00:00:00, or 23:59:59 with `end_of_day`. Impossible dates and times, and
// anything else, give nullopt. Never throws.
std::optional<LocalDateTime> _parse_user_datetime(std::string_view text, bool end_of_day = false);

// The same as seconds on the zone-less local time line of local_seconds (log_header.h).
std::optional<std::int64_t> user_datetime_seconds(std::string_view text, bool end_of_day = false);

}  // namespace sorrel
