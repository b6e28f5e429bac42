/*
 * Copies a simulated computer's folder and shifts the times in its product logs so that they look
 * recent. The copy's own description tells where the logs lie. A first pass reads the logs and
 * finds the newest header time among them, which fixes one shift in seconds; a second pass applies
 * that shift to header lines, dated file names and modification times. Times are handled as
 * zone-less local seconds, so adding the shift keeps the distances between lines exact.
 */
#include "platform/simulated/machine_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/utf8_path.h"
#include "platform/local_time.h"
#include "platform/simulated/machine_file.h"

namespace sorrel::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A zone-less local date-time as seconds on one line.
using LocalSeconds = std::int64_t;

// Treats the local date-time as if it were UTC, so no daylight-saving jump enters the count:
// 1970-01-02 00:00:01 gives 86401. The date must be valid; callers that parse text check it first.
LocalSeconds to_seconds(int year, unsigned month, unsigned day, int hour, int minute, int second) {
  const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  return date.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL + second;
}

struct Fields {
  int year, month, day, hour, minute, second;
};

Fields from_seconds(LocalSeconds seconds) {
  // Division truncates toward zero, so negative counts are lowered first to round down. For -1
  // this gives day -1 and a rest of 86399, which is 23:59:59 on 1969-12-31.
  const LocalSeconds days_count = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const LocalSeconds rest = seconds - days_count * 86400;
  const year_month_day date{sys_days{days{days_count}}};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

// Reads exactly `count` decimal digits, without sign or blanks, and refuses a range that runs past
// the end. After a false result `value` may hold a partial number.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The time of a product log header line, which begins "MM/DD/YY HH:MM:SS ".
std::optional<LocalSeconds> header_time(std::string_view line) {
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  // The length test comes first because it makes the fixed positions after it valid to read.
  if (line.size() < 18 || line[2] != '/' || line[5] != '/' || line[8] != ' ' || line[11] != ':' || line[14] != ':' ||
      line[17] != ' ') {
    return std::nullopt;
  }
  if (!digits(line, 0, 2, month) || !digits(line, 3, 2, day) || !digits(line, 6, 2, year) ||
      !digits(line, 9, 2, hour) || !digits(line, 12, 2, minute) || !digits(line, 15, 2, second)) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{2000 + year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // Digits alone are not enough: "02/30/24" passes the parsing above, but date.ok() rejects it,
  // and the line then counts as ordinary text.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return to_seconds(2000 + year, static_cast<unsigned>(month), static_cast<unsigned>(day), hour, minute, second);
}

std::string header_text(LocalSeconds seconds) {
  const Fields f = from_seconds(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", f.month, f.day, f.year % 100, f.hour, f.minute,
                f.second);
  return text;
}

// "sorrel_YYYY-MM-DD-HH-MM-SS.log": the time a log was set aside.
std::optional<LocalSeconds> set_aside_time(std::string_view name) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length is 7 for the prefix, 19 for the date and time and 4 for the extension. Names that
  // do not fit, such as "sorrel.log", give nullopt and are not renamed.
  if (name.size() != 30 || !name.starts_with("sorrel_") || !name.ends_with(".log")) return std::nullopt;
  if (!digits(name, 7, 4, year) || !digits(name, 12, 2, month) || !digits(name, 15, 2, day) ||
      !digits(name, 18, 2, hour) || !digits(name, 21, 2, minute) || !digits(name, 24, 2, second)) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return to_seconds(year, static_cast<unsigned>(month), static_cast<unsigned>(day), hour, minute, second);
}

std::string set_aside_name(LocalSeconds seconds) {
  const Fields f = from_seconds(seconds);
  char text[40];
  std::snprintf(text, sizeof text, "sorrel_%04d-%02d-%02d-%02d-%02d-%02d.log", f.year, f.month, f.day, f.hour, f.minute,
                f.second);
  return text;
}

LocalSeconds local_seconds_of(system_clock::time_point when) {
  const std::tm local = to_local_tm(when);
  // tm counts years from 1900 and months from 0, hence the two corrections.
  return to_seconds(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                    local.tm_hour, local.tm_min, local.tm_sec);
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One log kept in memory between the two passes. `newest` stays empty when no line begins with a
// header time.
struct ProductLog {
  fs::path path;
  std::string bytes;
  std::optional<LocalSeconds> newest;
};

}  // namespace

void copy_bundled_machine(const std::string& machine, const std::string& copy, system_clock::time_point now,
                          seconds age) {
  const fs::path target = path_from_utf8(copy);
  fs::remove_all(target);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  fs::copy(path_from_utf8(machine), target, fs::copy_options::recursive);

  // Loaded from the copy, not from `machine`, so that ${MACHINE} in ProgramData expands to the
  // copy's folder and the logs found below are the copied ones.
  const MachineDescription description = load_machine_description(copy);
  std::optional<std::string> program_data;
  for (const auto& [name, value] : description.environment) {
    if (iequals_ascii(name, "ProgramData")) program_data = value;
  }
  if (!program_data) return;
  const fs::path folder = path_from_utf8(*program_data) / "Sorrel Security";
  // Only a folder inside the copy: a computer may name one elsewhere, which is not ours to change.
  const fs::path inside = fs::weakly_canonical(folder);
  const fs::path root = fs::weakly_canonical(target);
  // Compares whole path components after symbolic links are resolved: /tmp/copy/data lies inside
  // /tmp/copy, but /tmp/copy2 does not. Only when all of root's components match does mismatch
  // reach root.end().
  if (std::mismatch(root.begin(), root.end(), inside.begin(), inside.end()).first != root.end()) return;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;

  std::vector<ProductLog> logs;
  std::optional<LocalSeconds> newest;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = to_lower_ascii(utf8_from_path(entry.path().filename()));
    // Links are skipped because writing through one would change its target, which may lie outside
    // the copy.
    if (!entry.is_regular_file() || entry.is_symlink() || !name.starts_with("sorrel") || !name.ends_with(".log")) {
      continue;
    }
    ProductLog log{entry.path(), read_all(entry.path()), std::nullopt};
    for (std::size_t start = 0; start < log.bytes.size();) {
      const std::size_t end = std::min(log.bytes.find('\n', start), log.bytes.size());
      if (const auto time = header_time(std::string_view(log.bytes).substr(start, end - start))) {
        log.newest = std::max(log.newest.value_or(*time), *time);
      }
      start = end + 1;
    }
    if (log.newest) newest = std::max(newest.value_or(*log.newest), *log.newest);
    logs.push_back(std::move(log));
  }
  // Without a header time in some log there is nothing to measure from, and the copy keeps its
  // times.
  if (!newest) return;
  // If the newest line says 03/10/24 12:00:00 and now less age is 03/12/24 09:00:00, the shift is
  // 162000 seconds, and a line from 11:59:30 moves to 08:59:30 on the 12th. The shift is negative
  // when the logs lie later than the target.
  const LocalSeconds shift = local_seconds_of(now - age) - *newest;

  for (ProductLog& log : logs) {
    std::string moved;
    moved.reserve(log.bytes.size());
    for (std::size_t start = 0; start < log.bytes.size();) {
      const std::size_t end = std::min(log.bytes.find('\n', start), log.bytes.size());
      const std::string_view line = std::string_view(log.bytes).substr(start, end - start);
      if (const auto time = header_time(line)) {
        moved += header_text(*time + shift);
        // The time fills the first 17 characters; the rest, from the blank on, is kept byte for
        // byte, including a carriage return.
        moved += line.substr(17);
      } else {
        moved += line;
      }
      // A last line without a newline stays without one.
      if (end < log.bytes.size()) moved += '\n';
      start = end + 1;
    }
    fs::path path = log.path;
    if (const auto aside = set_aside_time(utf8_from_path(path.filename()))) {
      const fs::path renamed = path.parent_path() / set_aside_name(*aside + shift);
      fs::rename(path, renamed);
      path = renamed;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << moved;
    // Closed before the test because buffered bytes may fail only when flushed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + utf8_from_path(path));
    // Must follow the close, since writing stamps the file anew. A log whose newest line is 600
    // seconds older than the overall newest is dated 600 seconds further back. A failure here is
    // ignored.
    if (log.newest) {
      // As if the product had written its newest line then.
      fs::last_write_time(path, fs::file_time_type::clock::now() - age - seconds(*newest - *log.newest), error);
    }
  }
}

}  // namespace sorrel::platform
