#include "logs/log_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

#include "common/utf8.h"
#include "common/utf8_path.h"
#include "logs/log_line.h"
#include "logs/text_scan.h"

namespace sorrel {

// Fills a LogIndex block by block: bytes are checked as UTF-8 (invalid ones dropped, the text
// moved down over them), then cut into lines at LF, CR LF or a lone CR.
class LogIndexBuilder {
 public:
  explicit LogIndexBuilder(LogIndex& index) : index_(index) {}

  // Takes the bytes [valid_end_, raw_end) of the buffer; `final` when no more follow.
  void take(std::size_t raw_end, bool final) {
    validate(raw_end, final);
    split(final);
  }

  std::size_t valid_end() const { return valid_end_; }
  std::size_t pending_end() const { return pending_end_; }

  void reserve_for(std::size_t total_bytes) {
    if (index_.starts_.empty() || valid_end_ == 0) return;
    const double per_byte = static_cast<double>(index_.starts_.size()) / static_cast<double>(valid_end_);
    const auto expected = static_cast<std::size_t>(per_byte * static_cast<double>(total_bytes) * 1.05) + 16;
    index_.starts_.reserve(expected);
    index_.lengths_.reserve(expected);
    index_.flags_.reserve(expected);
  }

  void add_line(std::size_t begin, std::size_t end) {
    const std::string_view line(index_.text_.get() + begin, end - begin);
    if (is_blank_line(line)) return;
    std::uint8_t flags = static_cast<std::uint8_t>(LogLevel::other);
    if (const auto header = match_header_line(line)) {
      flags = static_cast<std::uint8_t>(static_cast<std::uint8_t>(header->level) | LogIndex::HEADER_FLAG);
      index_.entry_first_.push_back(static_cast<std::uint32_t>(index_.starts_.size()));
      index_.entry_time_.push_back(header_datetime_seconds(header->datetime).value_or(LogIndex::NO_TIME));
    }
    index_.starts_.push_back(begin);
    index_.lengths_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(end - begin, UINT32_MAX)));
    index_.flags_.push_back(flags);
    ++index_.level_counts_[flags & LogIndex::LEVEL_MASK];
    index_.max_line_length_ = std::max(index_.max_line_length_, end - begin);
  }

 private:
  void validate(std::size_t raw_end, bool final) {
    auto* buf = reinterpret_cast<unsigned char*>(index_.text_.get());
    std::size_t r = valid_end_, w = valid_end_;
    while (r < raw_end) {
      std::size_t run = r;
      while (run + 8 <= raw_end) {
        std::uint64_t word;
        std::memcpy(&word, buf + run, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        run += 8;
      }
      while (run < raw_end && buf[run] < 0x80) ++run;
      if (w != r) std::memmove(buf + w, buf + r, run - r);
      w += run - r;
      r = run;
      if (r >= raw_end) break;
      bool truncated = false;
      const std::size_t length = utf8_sequence_length(buf + r, buf + raw_end, truncated);
      if (length != 0) {
        if (w != r) std::memmove(buf + w, buf + r, length);
        w += length;
        r += length;
      } else if (truncated && !final) {
        break;  // the rest of this character comes with the next block
      } else {
        ++r;  // an invalid byte is dropped
      }
    }
    std::memmove(buf + w, buf + r, raw_end - r);
    valid_end_ = w;
    pending_end_ = w + (raw_end - r);
  }

  void split(bool final) {
    const char* buf = index_.text_.get();
    while (scan_ < valid_end_) {
      const char* brk = find_line_break(buf + scan_, buf + valid_end_);
      if (brk == buf + valid_end_) {
        scan_ = valid_end_;
        break;
      }
      const auto at = static_cast<std::size_t>(brk - buf);
      if (*brk == '\r' && at + 1 == valid_end_ && !final) {
        scan_ = at;  // a CR LF may be cut by the block's end
        return;
      }
      add_line(line_start_, at);
      std::size_t next = at + 1;
      if (*brk == '\r' && next < valid_end_ && buf[next] == '\n') ++next;
      line_start_ = scan_ = next;
    }
    if (final && line_start_ < valid_end_) {
      add_line(line_start_, valid_end_);
      line_start_ = scan_ = valid_end_;
    }
  }

  LogIndex& index_;
  std::size_t valid_end_ = 0;
  std::size_t pending_end_ = 0;
  std::size_t line_start_ = 0;
  std::size_t scan_ = 0;
};

namespace {

std::string failure_text(int error, const std::string& path) {
  const std::string what = error != 0 ? std::generic_category().message(error) : "read error";
  return "[Errno " + std::to_string(error) + "] " + what + ": '" + path + "'";
}

}  // namespace

std::shared_ptr<const LogIndex> LogIndex::load(const std::string& path, const LoadOptions& options) {
  try {
    return load_lines(path, options);
  } catch (const std::bad_alloc&) {
    // A file larger than the memory left: what was read is let go by now, the record needs little.
    return error_only(failure_text(ENOMEM, path));
  } catch (const std::exception& failure) {
    return error_only(failure.what());
  }
}

std::shared_ptr<const LogIndex> LogIndex::error_only(const std::string& error) {
  auto index = std::make_shared<LogIndex>();
  index->add_error_record(error, 0);
  return index;
}

void LogIndex::add_error_record(const std::string& error, std::size_t kept_text) {
  const std::string record = "[ERROR reading log] " + error;
  std::unique_ptr<char[]> with_error(new char[kept_text + record.size()]);
  if (kept_text != 0) std::memcpy(with_error.get(), text_.get(), kept_text);
  std::memcpy(with_error.get() + kept_text, record.data(), record.size());
  text_ = std::move(with_error);
  starts_.push_back(kept_text);
  lengths_.push_back(static_cast<std::uint32_t>(record.size()));
  flags_.push_back(static_cast<std::uint8_t>(LogLevel::other));
  ++level_counts_[static_cast<std::size_t>(LogLevel::other)];
  max_line_length_ = std::max(max_line_length_, record.size());
  text_size_ = kept_text + record.size();
}

std::shared_ptr<const LogIndex> LogIndex::load_lines(const std::string& path, const LoadOptions& options) {
  auto index = std::make_shared<LogIndex>();
  LogIndexBuilder builder(*index);
  const std::size_t block = std::max<std::size_t>(options.block_size, 1);
  std::string failure;

  errno = 0;
  std::error_code size_error;
  const auto fs = path_from_utf8(path);
  std::ifstream in;
  std::size_t capacity = 0;
  if (std::filesystem::is_directory(fs, size_error)) {
    failure = failure_text(EISDIR, path);
  } else {
    in.open(fs, std::ios::binary);
    if (!in) failure = failure_text(errno != 0 ? errno : ENOENT, path);
    if (failure.empty()) {
      const auto size = std::filesystem::file_size(fs, size_error);
      capacity = size_error ? block : static_cast<std::size_t>(size);
    }
  }

  if (failure.empty()) {
    index->text_.reset(new char[capacity + 1]);
    std::size_t filled = 0;  // end of the bytes handed to the builder so far
    bool first_block = true;
    while (true) {
      if (builder.pending_end() == capacity) {
        if (!size_error) break;  // what the file held when it was opened has been read
        capacity = capacity * 2 + block;
        std::unique_ptr<char[]> bigger(new char[capacity + 1]);
        std::memcpy(bigger.get(), index->text_.get(), builder.pending_end());
        index->text_ = std::move(bigger);
      }
      const std::size_t want = std::min(block, capacity - builder.pending_end());
      errno = 0;
      in.read(index->text_.get() + builder.pending_end(), static_cast<std::streamsize>(want));
      const auto got = static_cast<std::size_t>(in.gcount());
      filled = builder.pending_end() + got;
      if (in.bad()) {
        failure = failure_text(errno != 0 ? errno : EIO, path);
        break;
      }
      builder.take(filled, false);
      if (first_block) {
        builder.reserve_for(capacity);
        first_block = false;
      }
      if (options.progress && !options.progress(capacity == 0 ? 1.0 : double(filled) / double(capacity)))
        return nullptr;
      if (got < want) break;
    }
    builder.take(builder.pending_end(), true);
  }

  if (!failure.empty()) {
    index->add_error_record(failure, builder.valid_end());
  } else {
    index->text_size_ = builder.valid_end();
  }
  index->starts_.shrink_to_fit();
  index->lengths_.shrink_to_fit();
  index->flags_.shrink_to_fit();
  index->entry_first_.shrink_to_fit();
  index->entry_time_.shrink_to_fit();
  if (options.progress) options.progress(1.0);
  return index;
}

std::size_t LogIndex::memory_bytes() const {
  return text_size_ + starts_.capacity() * 8 + lengths_.capacity() * 4 + flags_.capacity() +
         entry_first_.capacity() * 4 + entry_time_.capacity() * 8;
}

}  // namespace sorrel
