#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/utf8.h"
#include "logs/header_reader.h"
#include "logs/log_index.h"
#include "logs/log_line.h"
#include "logs/text_scan.h"

// Only for the log index's own sources: it fills the index's private tables.
namespace sorrel {

// Fills a LogIndex block by block: bytes are checked as UTF-8 (invalid ones dropped, the text
// moved down over them), then cut into lines at LF, CR LF or a lone CR. Unchecked bytes keep the
// places they were read to, so that the next block can be read in behind them meanwhile.
class LogIndexBuilder {
  static_assert(HeaderReader::NO_TIME == LogIndex::NO_TIME);

 public:
  // Takes bytes placed in the storage's text from `text_start` on (the end of what is indexed).
  explicit LogIndexBuilder(LogIndex& index, std::size_t text_start = 0)
      : index_(index),
        store_(*index.storage_),
        valid_end_(text_start),
        raw_pos_(text_start),
        line_start_(text_start),
        scan_(text_start) {}

  // Takes the bytes [raw_pos_, raw_end) of the buffer; `final` when no more follow.
  void take(std::size_t raw_end, bool final) {
    validate(raw_end, final);
    split(final);
  }

  // The text from the line start up to `valid` is checked already (an open last line read again).
  void resume_after(std::size_t valid) { valid_end_ = raw_pos_ = valid; }

  std::size_t valid_end() const { return valid_end_; }

  // Whether bytes after the last line break were indexed as a line of their own (or were blank).
  bool ends_open() const { return ends_open_; }
  std::size_t open_start() const { return open_start_; }

  void reserve_for(std::size_t total_bytes) {
    if (store_.starts.empty() || valid_end_ == 0) return;
    const auto expected = [&](std::size_t so_far) {
      const double per_byte = static_cast<double>(so_far) / static_cast<double>(valid_end_);
      // An eighth more than the first block suggests: the estimate's error and lines a follow adds.
      return static_cast<std::size_t>(per_byte * static_cast<double>(total_bytes) * 1.125) + 16;
    };
    store_.starts.reserve(expected(store_.starts.size()));
    store_.lengths.reserve(expected(store_.starts.size()));
    store_.flags.reserve(expected(store_.starts.size()));
    store_.entry_first.reserve(expected(store_.entry_first.size()));
    store_.entry_time.reserve(expected(store_.entry_first.size()));
  }

  void add_line(std::size_t begin, std::size_t end) {
    const char* line = store_.text.get() + begin;
    const std::size_t size = end - begin;
    if (size == 0) return;
    // Only a line that starts with white space or a letter beyond ASCII can be blank.
    const auto first = static_cast<unsigned char>(line[0]);
    if ((first <= ' ' || first >= 0x80) && is_blank_line({line, size})) return;
    std::uint8_t flags = static_cast<std::uint8_t>(LogLevel::other);
    if (HeaderReader::Header header; headers_.read(line, size, header)) {
      flags = static_cast<std::uint8_t>(static_cast<std::uint8_t>(header.level) | LogIndex::HEADER_FLAG);
      store_.entry_first.push_back(static_cast<std::uint32_t>(store_.starts.size()));
      store_.entry_time.push_back(header.seconds);
    }
    store_.starts.push_back(begin);
    store_.lengths.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)));
    store_.flags.push_back(flags);
    ++index_.level_counts_[flags & LogIndex::LEVEL_MASK];
    index_.max_line_length_ = std::max(index_.max_line_length_, size);
  }

 private:
  void validate(std::size_t raw_end, bool final) {
    auto* buf = reinterpret_cast<unsigned char*>(store_.text.get());
    std::size_t r = raw_pos_, w = valid_end_;
    while (r < raw_end) {
      const auto* text = reinterpret_cast<const char*>(buf);
      const auto run = static_cast<std::size_t>(find_non_ascii(text + r, text + raw_end) - text);
      if (w != r) std::memmove(buf + w, buf + r, run - r);
      w += run - r;
      r = run;
      // Then the characters beyond ASCII that follow one another.
      while (r < raw_end && buf[r] >= 0x80) {
        bool truncated = false;
        std::size_t length = usual_sequence_length(buf + r, buf + raw_end);
        if (length == 0) length = utf8_sequence_length(buf + r, buf + raw_end, truncated);
        if (length != 0) {
          if (w != r) std::memmove(buf + w, buf + r, length);
          w += length;
          r += length;
        } else if (truncated && !final) {
          valid_end_ = w;  // the rest of this character comes with the next block
          raw_pos_ = r;
          return;
        } else {
          ++r;  // an invalid byte is dropped
        }
      }
    }
    valid_end_ = w;
    raw_pos_ = r;
  }

  // The length of a well-formed character of two or three bytes at `p` that needs none of
  // utf8_sequence_length's special cases, else 0.
  static std::size_t usual_sequence_length(const unsigned char* p, const unsigned char* end) {
    if (end - p < 3) return 0;
    const unsigned char lead = p[0];
    const bool second = (p[1] & 0xC0) == 0x80;
    if (lead >= 0xC2 && lead <= 0xDF) return second ? 2 : 0;
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED) return second && (p[2] & 0xC0) == 0x80 ? 3 : 0;
    return 0;
  }

  // Line breaks are found 64 bytes at a time as a mask, so that a short line costs no scan of its own.
  void split(bool final) {
    const char* buf = store_.text.get();
    for (std::size_t chunk = scan_; chunk < valid_end_; chunk += 64) {
      const std::size_t count = std::min<std::size_t>(64, valid_end_ - chunk);
      std::uint64_t breaks = line_break_mask(buf + chunk, count);
      while (breaks != 0) {
        const std::size_t at = chunk + static_cast<std::size_t>(std::countr_zero(breaks));
        if (buf[at] == '\r' && at + 1 == valid_end_ && !final) {
          scan_ = at;  // a CR LF may be cut by the block's end
          return;
        }
        add_line(line_start_, at);
        std::size_t next = at + 1;
        if (buf[at] == '\r' && next < valid_end_ && buf[next] == '\n') ++next;
        line_start_ = next;
        breaks = next - chunk >= 64 ? 0 : breaks & (~std::uint64_t{0} << (next - chunk));
      }
      // A CR LF across two chunks: the LF is already taken.
      if (line_start_ > chunk + count) chunk = line_start_ - 64;
    }
    scan_ = valid_end_;
    if (final && line_start_ < valid_end_) {
      ends_open_ = true;
      open_start_ = line_start_;
      add_line(line_start_, valid_end_);
      line_start_ = scan_ = valid_end_;
    }
  }

  LogIndex& index_;
  LogIndex::Storage& store_;
  HeaderReader headers_;
  std::size_t valid_end_ = 0;
  std::size_t raw_pos_ = 0;  // where the bytes not yet checked begin
  std::size_t line_start_ = 0;
  std::size_t scan_ = 0;
  bool ends_open_ = false;
  std::size_t open_start_ = 0;
};

}  // namespace sorrel
