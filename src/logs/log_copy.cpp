#include "logs/log_copy.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"
#include "logs/file_reader.h"
#include "logs/log_line.h"
#include "logs/text_decoder.h"
#include "logs/time_window.h"
#include "logs/user_datetime.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// A line longer than this without its end is looked at before more of it is kept.
constexpr std::size_t long_line_check = 1 << 16;

bool is_product_log_name(const std::string& name) {
  // ASCII case folding suffices: no non-ASCII letter folds onto the letters of these two parts.
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower.starts_with("sorrel") && lower.ends_with(".log");
}

// Reads one product log line by line until its first recent header line, then copies the rest.
class RecentPartCopier {
 public:
  RecentPartCopier(const LocalDateTime& cutoff, ByteSink& merged) : cutoff_(cutoff), merged_(merged) {}

  void consume(std::string_view text) {
    if (copying_) {
      write(text);
      return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t lf = text.find('\n', start);
      const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
      if (!skipping_rest_of_line_) line_.append(text.substr(start, end - start));
      start = end;
      if (lf == std::string_view::npos) {
        if (line_.size() >= next_long_line_check_) judge_line_start();
        return;
      }
      if (!skipping_rest_of_line_ && starts_copy(line_)) {
        write(line_);
        copying_ = true;
        write(text.substr(start));
        return;
      }
      next_line();
    }
  }

  // At the end of the file: a last line without its end is tested too.
  void finish() {
    if (!copying_ && !skipping_rest_of_line_ && !line_.empty() && starts_copy(line_)) {
      write(line_);
      copying_ = true;
    }
    if (copying_) merged_.write("\r\n");
  }

  bool copied() const { return copying_; }

 private:
  bool starts_copy(std::string_view line) const {
    const auto header = match_log_header(line);
    if (!header) return false;
    const auto when = _parse_user_datetime(header->datetime);
    return !when || *when >= cutoff_;
  }

  // A very long line: decide from its start whenever that already settles it, so it need not be
  // held whole. A header match on the start holds for the whole line with the same date-time.
  void judge_line_start() {
    next_long_line_check_ *= 2;
    if (match_log_header(line_)) {
      if (starts_copy(line_)) {
        write(line_);
        copying_ = true;
      } else {
        skip_rest_of_line();
      }
    } else if (!could_become_log_header(line_)) {
      skip_rest_of_line();
    }
  }

  void skip_rest_of_line() {
    skipping_rest_of_line_ = true;
    line_.clear();
    line_.shrink_to_fit();
  }

  void next_line() {
    line_.clear();
    skipping_rest_of_line_ = false;
    next_long_line_check_ = long_line_check;
  }

  void write(std::string_view text) {
    if (text.empty()) return;
    out_.clear();
    append_with_crlf(text, out_);
    merged_.write(out_);
  }

  const LocalDateTime& cutoff_;
  ByteSink& merged_;
  std::string line_;
  std::string out_;
  bool copying_ = false;
  bool skipping_rest_of_line_ = false;
  std::size_t next_long_line_check_ = long_line_check;
};

struct FoundLog {
  fs::path path;
  std::string name;
  fs::file_time_type modified;
};

}  // namespace

bool copy_recent_part(const fs::path& source, const LocalDateTime& cutoff, ByteSink& merged, std::size_t block_size) {
  FileReader reader(source);
  StreamingTextDecoder decoder;
  RecentPartCopier copier(cutoff, merged);
  std::string block;
  std::string text;
  while (reader.read(block, block_size)) {
    text.clear();
    decoder.decode(block, text);
    copier.consume(text);
  }
  text.clear();
  decoder.finish(text);
  copier.consume(text);
  copier.finish();
  return copier.copied();
}

bool copy_product_logs(const std::optional<std::string>& product_directory, const std::string& run_folder,
                       const CollectionParams& params, const LocalDateTime& now, const LineSink& log,
                       const LogCopySettings& settings) {
  if (!product_directory) throw std::runtime_error("the environment variable ProgramData is not set");
  const fs::path directory = path_from_utf8(*product_directory);
  log("  Looking for logs in: " + utf8_from_path(fs::absolute(directory)));

  const auto hours = copy_window_hours(params.time_value, params.time_unit);
  const auto cutoff = hours ? now.plus_hours(-*hours) : std::nullopt;
  if (!cutoff) {
    throw std::runtime_error("time window \"" + params.time_value + " " + params.time_unit +
                             "\" puts the start of the logs outside the years 1 to 9999");
  }

  std::error_code status_error;
  if (fs::status(directory, status_error).type() == fs::file_type::not_found) {
    log("  ERROR: Sorrel log directory not found");
    return false;
  }

  std::vector<FoundLog> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = utf8_from_path(entry.path().filename());
    if (!is_product_log_name(name)) continue;
    std::error_code time_error;
    const fs::file_time_type modified = fs::last_write_time(entry.path(), time_error);
    if (time_error) {
      log("  Skipping " + name + ": could not read modification time");
      continue;
    }
    found.push_back({entry.path(), name, modified});
    log("  Found: " + name);
  }
  if (found.empty()) {
    log("  No Sorrel log files found");
    return false;
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const FoundLog& a, const FoundLog& b) { return a.modified > b.modified; });

  std::unique_ptr<ByteSink> merged;
  try {
    merged = settings.create_merged(path_from_utf8(platform::join_path(run_folder, "Sorrel.Log")));
  } catch (const std::exception& failure) {
    log(std::string("  ERROR creating Sorrel.Log: ") + failure.what());
    return false;
  }
  int copied = 0;
  for (const FoundLog& file : found) {
    try {
      copy_recent_part(file.path, *cutoff, *merged, settings.block_size);
      merged->flush();
      ++copied;
      log("  Copied: " + file.name);
    } catch (const std::exception& failure) {
      log("  Failed to copy " + file.name + ": " + failure.what());
    }
  }
  try {
    merged->close();
  } catch (const std::exception& failure) {
    log(std::string("  ERROR creating Sorrel.Log: ") + failure.what());
    return false;
  }
  log("  Combined " + std::to_string(copied) + " log file(s) into Sorrel.Log");
  return copied > 0;
}

}  // namespace sorrel
