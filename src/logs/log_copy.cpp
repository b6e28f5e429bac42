#include "logs/log_copy.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"
#include "logs/copy_start.h"
#include "logs/file_reader.h"
#include "logs/log_line.h"
#include "logs/text_decoder.h"
#include "logs/text_scan.h"
#include "logs/time_window.h"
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

// Tests decoded text line by line until the first line that starts the copy, then writes all that
// follows. The reference way through a file; the copy below hands it whatever is not plain text.
class RecentPartCopier {
 public:
  RecentPartCopier(const CopyStartTest& test, ByteSink& merged) : test_(test), merged_(merged) {}

  void consume(std::string_view text) {
    if (copying_) {
      write(text);
      return;
    }
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t lf = text.find('\n', start);
      const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
      if (line_.empty() && !skipping_rest_of_line_ && !could_be_header(text[start])) {
        skipping_rest_of_line_ = true;  // no need to keep what can never be a header line
      }
      if (!skipping_rest_of_line_) line_.append(text.substr(start, end - start));
      start = end;
      if (lf == std::string_view::npos) {
        if (line_.size() >= next_long_line_check_) judge_line_start();
        return;
      }
      if (!skipping_rest_of_line_ && test_.starts_copy(line_)) {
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
    if (!copying_ && !skipping_rest_of_line_ && !line_.empty() && test_.starts_copy(line_)) {
      write(line_);
      copying_ = true;
    }
    if (copying_) merged_.write("\r\n");
  }

  // The copy has begun elsewhere, at a line start; from here on everything is written.
  void begin_copy() { copying_ = true; }

  bool copied() const { return copying_; }

 private:
  static bool could_be_header(char first) {
    const auto byte = static_cast<unsigned char>(first);
    return byte >= 0x80 || (byte >= '0' && byte <= '9');
  }

  // A very long line: decide from its start whenever that already settles it, so it need not be
  // held whole. A header match on the start holds for the whole line with the same date-time.
  void judge_line_start() {
    next_long_line_check_ *= 2;
    if (match_log_header(line_)) {
      if (test_.starts_copy(line_)) {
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

  const CopyStartTest& test_;
  ByteSink& merged_;
  std::string line_;
  std::string out_;
  bool copying_ = false;
  bool skipping_rest_of_line_ = false;
  std::size_t next_long_line_check_ = long_line_check;
};

// The copy of one file, fed raw bytes in three kinds of pieces. Whole lines (ending just after a
// line feed) that are plain text are scanned and copied as they are, without decoding: their line
// breaks are exactly their line feeds. Anything else goes through the decoder and the line copier
// above. A raw line feed always ends a line and leaves the decoder with nothing held, so the two
// ways can take turns at every such piece.
class RecentPartCopy {
 public:
  RecentPartCopy(const LocalDateTime& cutoff, ByteSink& merged)
      : test_(cutoff), merged_(merged), line_copier_(test_, merged) {}

  void whole_lines(std::string_view raw) {
    if (decoder_holds_line_) {
      through_decoder(raw);  // the end of a line whose start went that way
      decoder_holds_line_ = false;
      return;
    }
    const PlainTextShape shape = plain_text_shape(raw);
    if (!shape.plain) {
      through_decoder(raw);
    } else if (!line_copier_.copied()) {
      scan_plain(raw);
    } else if (shape.crlf_only) {
      merged_.write(raw);  // already what the copy would write
    } else {
      through_decoder(raw);
    }
  }

  // Part of a line too long to hold, without a line feed.
  void part_of_line(std::string_view raw) {
    through_decoder(raw);
    decoder_holds_line_ = true;
  }

  // The last bytes of the file (any kind), then the closing line break when the copy began.
  void end(std::string_view raw) {
    through_decoder(raw);
    text_.clear();
    decoder_.finish(text_);
    line_copier_.consume(text_);
    line_copier_.finish();
  }

  bool copied() const { return line_copier_.copied(); }

 private:
  void scan_plain(std::string_view raw) {
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      // A CR before the LF is white space to the header pattern, as the LF is: the verdict is the
      // decoded line's.
      if (*p >= '0' && *p <= '9' && test_.starts_copy(std::string_view(p, static_cast<std::size_t>(lf + 1 - p)))) {
        line_copier_.begin_copy();
        whole_lines(std::string_view(p, static_cast<std::size_t>(end - p)));
        return;
      }
      p = lf + 1;
    }
  }

  void through_decoder(std::string_view raw) {
    text_.clear();
    decoder_.decode(raw, text_);
    line_copier_.consume(text_);
  }

  CopyStartTest test_;
  ByteSink& merged_;
  RecentPartCopier line_copier_;
  StreamingTextDecoder decoder_;
  std::string text_;
  bool decoder_holds_line_ = false;
};

const char* last_line_feed(const char* begin, const char* end) {
  for (const char* p = end; p != begin;) {
    if (*--p == '\n') return p;
  }
  return nullptr;
}

struct FoundLog {
  fs::path path;
  std::string name;
  fs::file_time_type modified;
};

}  // namespace

bool copy_recent_part(const fs::path& source, const LocalDateTime& cutoff, ByteSink& merged, std::size_t block_size,
                      std::size_t held_line_limit, std::optional<std::chrono::steady_clock::time_point> deadline) {
  FileReader reader(source);
  const auto check_time = [&] {
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      throw std::runtime_error("reading took longer than the time limit, stopped: '" + utf8_from_path(source) + "'");
    }
  };
  RecentPartCopy copy(cutoff, merged);
  const std::size_t block = std::max<std::size_t>(block_size, 1);
  const std::size_t limit = std::max<std::size_t>(held_line_limit, 1);
  // Raw bytes from a line start on: at most a line's start shorter than the limit, and one block.
  const auto buffer = std::make_unique<char[]>(limit + block);
  std::size_t held = 0;
  while (const std::size_t got = reader.read_into(buffer.get() + held, block)) {
    check_time();
    // Only the new bytes can hold a line feed: the held ones had none.
    const char* lf = last_line_feed(buffer.get() + held, buffer.get() + held + got);
    held += got;
    if (lf != nullptr) {
      const auto whole = static_cast<std::size_t>(lf + 1 - buffer.get());
      copy.whole_lines(std::string_view(buffer.get(), whole));
      held -= whole;
      std::memmove(buffer.get(), buffer.get() + whole, held);
    }
    if (held >= limit) {
      copy.part_of_line(std::string_view(buffer.get(), held));
      held = 0;
    }
  }
  copy.end(std::string_view(buffer.get(), held));
  return copy.copied();
}

LogCopyResult copy_product_logs(const std::optional<std::string>& product_directory, const std::string& run_folder,
                                const CollectionParams& params, const LocalDateTime& now, const LineSink& log,
                                const LogCopySettings& settings) {
  if (!product_directory) throw std::runtime_error("the environment variable ProgramData is not set");
  const fs::path directory = path_from_utf8(*product_directory);
  log("  Looking for logs in: " + utf8_from_path(fs::absolute(directory)));

  const auto hours = copy_window_hours(params.time_value, params.time_unit);
  // A recorded reproduction names its own start; otherwise the window counts back from now.
  const auto cutoff = params.window_start ? std::optional(local_date_time_of(*params.window_start))
                      : hours             ? now.plus_hours(-*hours)
                                          : std::nullopt;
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
    // A FIFO or a device named like a log would block the run or never end. (A folder fails when
    // opened and is reported as a failed copy, as before.)
    std::error_code type_error;
    const fs::file_type type = entry.status(type_error).type();
    if (!type_error && type != fs::file_type::regular && type != fs::file_type::directory &&
        type != fs::file_type::not_found) {
      log("  Skipping " + name + ": not a regular file");
      continue;
    }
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
    return LogCopyResult(0, static_cast<int>(found.size()));
  }
  int copied = 0;
  int failed = 0;
  for (const FoundLog& file : found) {
    try {
      copy_recent_part(file.path, *cutoff, *merged, settings.block_size, default_held_line_limit,
                       std::chrono::steady_clock::now() + settings.read_time_limit);
      merged->flush();
      ++copied;
      log("  Copied: " + file.name);
    } catch (const std::exception& failure) {
      ++failed;
      log("  Failed to copy " + file.name + ": " + failure.what());
    }
  }
  try {
    merged->close();
  } catch (const std::exception& failure) {
    log(std::string("  ERROR creating Sorrel.Log: ") + failure.what());
    return LogCopyResult(0, static_cast<int>(found.size()));
  }
  log("  Combined " + std::to_string(copied) + " log file(s) into Sorrel.Log");
  return {copied, failed};
}

}  // namespace sorrel
