/*
 * Reads a folder of outcomes and archives into rows, and lays rows out as aligned text or CSV. The
 * names are collected first; outcomes are then read before archives, so that an archive already
 * covered by an outcome can be passed over. A failure on one file is recorded and the next one is
 * read. After that the notes are gathered, older runs merged and the rest sorted. Both layouts
 * take their cells from one function, which escapes and cuts the text, and differ in how they join
 * them.
 */
#include "triage/triage_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "common/utf8_path.h"
#include "platform/files.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

namespace fs = std::filesystem;

// At most `budget` bytes of a regular file; throws saying why it cannot be read, or that it is larger.
std::string read_bounded(const fs::path& path, std::size_t budget) {
  int error = 0;
  std::FILE* file = platform::open_regular_file(path, error);
  // No file and an `error` of 0 means the path was turned down for its kind, so there is no system
  // message to show.
  if (file == nullptr)
    throw std::runtime_error(error == 0 ? "not a regular file" : std::generic_category().message(error));
  std::string bytes;
  std::array<char, 64 * 1024> buffer;
  bool failed = false;
  // Reads on until past the budget, not just up to it: a file of exactly `budget` bytes passes,
  // and one byte more is noticed. At most one 64 KB buffer beyond the budget is held.
  while (bytes.size() <= budget) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    bytes.append(buffer.data(), got);
    // A short read is either the end of the file or an error. The stream has to be asked which
    // before it is closed.
    if (got < buffer.size()) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) throw std::runtime_error("cannot read the file");
  if (bytes.size() > budget) throw std::runtime_error("larger than " + std::to_string(budget >> 20) + " MB; not read");
  return bytes;
}

std::string lower_extension(const fs::path& path) {
  std::string extension = utf8_from_path(path.extension());
  for (char& c : extension) {
    // Changes ASCII letters only, so the result does not depend on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// Longer cells are cut: a name of megabytes would widen every line of the table to it.
constexpr std::size_t kMaxCellCharacters = 200;

// A cell as it may be shown: escaped, and cut at a character boundary.
std::string shown(const std::string& text) {
  // Escaped before the cut, because escapes lengthen the text and the limit counts the characters
  // shown.
  std::string escaped = escape_for_terminal(text);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so past this line `i` is at the start of
    // one. The 201st character triggers the cut, which leaves 200 and an ellipsis.
    if ((static_cast<unsigned char>(escaped[i]) & 0xC0) == 0x80) continue;
    if (++characters > kMaxCellCharacters) {
      escaped.resize(i);
      escaped += "\u2026";
      break;
    }
  }
  return escaped;
}

// The order must match the list built in `cells`, since headings and values are paired by position
// alone.
const std::vector<std::string> kColumns{"Computer",  "Problems",  "Product", "Connectivity",
                                        "Time sync", "Bluetooth", "TLS 1.2", "Source"};

std::vector<std::string> cells(const ComputerRow& row) {
  std::string problems;
  for (const std::string& problem : row_problems(row)) problems += (problems.empty() ? "" : "; ") + problem;
  std::string product =
      row.product_installed.has_value() && !*row.product_installed ? "not installed" : row.product_version;
  std::string connectivity = row.connectivity_status;
  if (row.connectivity_code) connectivity += " (" + std::to_string(*row.connectivity_code) + ")";
  std::string time = row.time_sync_status;
  if (row.clock_skew_seconds) time += " (" + std::to_string(std::llround(*row.clock_skew_seconds)) + " s)";
  std::string bluetooth = row.bluetooth_status;
  if (row.bluetooth_meets_requirement.has_value()) {
    bluetooth += *row.bluetooth_meets_requirement ? " (meets requirement)" : " (below requirement)";
  }
  std::string source = row.source;
  if (row.older_runs > 0) {
    source += " (" + std::to_string(row.older_runs) + (row.older_runs == 1 ? " older run)" : " older runs)");
  }
  std::vector<std::string> texts{row.computer.empty() ? "?" : row.computer,
                                 problems.empty() ? "none" : problems,
                                 product,
                                 connectivity,
                                 time,
                                 bluetooth,
                                 row.tls12_state,
                                 source};
  // Done on the finished cells, so that text joined from several fields is escaped and cut as a
  // whole.
  for (std::string& text : texts) text = shown(text);
  return texts;
}

std::size_t display_width(const std::string& text) {
  // UTF-8 continuation bytes take no column.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string csv_cell(const std::string& cell) {
  // A spreadsheet runs a cell starting with one of these as a formula.
  const std::string text =
      !cell.empty() && std::string_view("=+-@").find(cell.front()) != std::string_view::npos ? "'" + cell : cell;
  // The apostrophe is already in place, so it ends up inside the quotes: =a,"b" becomes '=a,"b"
  // and then "'=a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

FolderReading read_folder(const std::string& folder) {
  const fs::path root = path_from_utf8(folder);
  std::error_code error;
  if (!fs::is_directory(root, error)) throw std::runtime_error(folder + " is not a folder");
  // The overloads with an error code do not throw, so the failure can be reported with the
  // folder's name in front.
  fs::directory_iterator it(root, error);
  if (error) throw std::runtime_error(folder + " cannot be read: " + error.message());
  FolderReading reading;
  std::vector<fs::path> outcomes;
  std::vector<fs::path> archives;
  // Only names are looked at here: what a name stands for is learnt when the file is opened.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string extension = lower_extension(it->path());
    if (extension == ".json") outcomes.push_back(it->path());
    if (extension == ".zip") archives.push_back(it->path());
  }
  // A failed step ends the listing, but the names found up to then are still read.
  if (error) reading.skipped.push_back(folder + ": listing stopped: " + error.message());
  // The directory gives its entries in no fixed order; sorting keeps the `skipped` and `notes`
  // lists in the same order from run to run.
  std::sort(outcomes.begin(), outcomes.end());
  std::sort(archives.begin(), archives.end());
  std::vector<ComputerRow> rows;
  std::set<std::string> archives_read;
  for (const fs::path& path : outcomes) {
    const std::string name = utf8_from_path(path.filename());
    try {
      ComputerRow row = row_from_outcome_text(read_bounded(path, OUTCOME_BUDGET));
      row.source = name;
      // Recorded only after the outcome was read. If that throws, its archive is not in the set
      // and is still read below.
      if (!row.archive_name.empty()) archives_read.insert(row.archive_name);
      rows.push_back(std::move(row));
    } catch (const std::exception& failure) {
      reading.skipped.push_back(name + ": " + failure.what());
    }
  }
  for (const fs::path& path : archives) {
    const std::string name = utf8_from_path(path.filename());
    if (archives_read.count(name) != 0) continue;
    try {
      ComputerRow row = row_from_archive(utf8_from_path(path));
      row.source = name;
      rows.push_back(std::move(row));
    } catch (const std::exception& failure) {
      reading.skipped.push_back(name + ": " + failure.what());
    }
  }
  // The count and the notes are taken before the merge, which consumes `rows` and drops older runs
  // together with their notes.
  reading.files_read = static_cast<int>(rows.size());
  for (const ComputerRow& row : rows) {
    for (const std::string& note : row.notes) reading.notes.push_back(row.source + ": " + note);
  }
  reading.rows = latest_per_computer(std::move(rows));
  sort_worst_first(reading.rows);
  return reading;
}

std::string format_text_table(const std::vector<ComputerRow>& rows) {
  std::vector<std::vector<std::string>> table{kColumns};
  for (const ComputerRow& row : rows) table.push_back(cells(row));
  std::vector<std::size_t> widths(kColumns.size(), 0);
  for (const auto& line : table) {
    // The headings are the first line of the table, so a column is at least as wide as its
    // heading.
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], display_width(line[i]));
  }
  std::string text;
  for (const auto& line : table) {
    std::string row_text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      row_text += line[i];
      // With a width of 10 and a cell of 7 this adds 3 + 2 = 5 spaces. The unsigned subtraction
      // cannot wrap, because the width is the maximum over the column.
      if (i + 1 < line.size()) row_text += std::string(widths[i] - display_width(line[i]) + 2, ' ');
    }
    while (!row_text.empty() && row_text.back() == ' ') row_text.pop_back();
    text += row_text + "\n";
  }
  return text;
}

std::string format_csv_table(const std::vector<ComputerRow>& rows) {
  std::vector<std::vector<std::string>> table{kColumns};
  for (const ComputerRow& row : rows) table.push_back(cells(row));
  std::string text;
  for (const auto& line : table) {
    for (std::size_t i = 0; i < line.size(); ++i) text += (i > 0 ? "," : "") + csv_cell(line[i]);
    text += "\r\n";
  }
  return text;
}

}  // namespace sorrel::triage
