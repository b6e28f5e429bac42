#include "logs/log_index.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <system_error>

#include "common/utf8.h"
#include "common/utf8_path.h"
#include "logs/log_index_builder.h"
#include "logs/log_line.h"
#include "logs/read_ahead.h"
#include "logs/text_scan.h"
#include "platform/files.h"
#include "platform/process_memory.h"

namespace sorrel {

// Where a load's bytes come from: a file of known size, or a stream with a size hint and a limit.
struct LogIndex::Feed {
  std::optional<std::size_t> size;  // exact, for a file
  std::size_t hint = 0;             // a first capacity, for a stream
  std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
  std::function<std::unique_ptr<ReadAhead>(char*, std::size_t, std::size_t, bool, std::size_t)> reader;
  std::function<std::string(const ReadAhead::Progress&)> failure;
  std::function<std::string(std::size_t, std::size_t)> shrank;
  std::function<std::string()> cut;
};

namespace {

std::string failure_text(int error, const std::string& path) {
  const std::string what = error != 0 ? std::generic_category().message(error) : "read error";
  return "[Errno " + std::to_string(error) + "] " + what + ": '" + path + "'";
}

}  // namespace

std::shared_ptr<const LogIndex> LogIndex::load(const std::string& path, const LoadOptions& options,
                                               const FirstLines& first_lines) {
  try {
    return load_lines(path, options, first_lines);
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
  index->publish();
  return index;
}

void LogIndex::add_error_record(const std::string& error, std::size_t kept_text) {
  const std::string record = "[ERROR reading log] " + error;
  Storage& store = *storage_;
  LargeBuffer with_error = make_large_buffer(kept_text + record.size());
  if (kept_text != 0) std::memcpy(with_error.get(), store.text.get(), kept_text);
  std::memcpy(with_error.get() + kept_text, record.data(), record.size());
  store.text = std::move(with_error);
  store.text_capacity = kept_text + record.size();
  store.starts.push_back(kept_text);
  store.lengths.push_back(static_cast<std::uint32_t>(record.size()));
  store.flags.push_back(static_cast<std::uint8_t>(LogLevel::other));
  ++level_counts_[static_cast<std::size_t>(LogLevel::other)];
  max_line_length_ = std::max(max_line_length_, record.size());
  store.text_used = kept_text + record.size();
}

void LogIndex::publish() {
  const Storage& store = *storage_;
  text_ = store.text.get();
  text_size_ = store.text_used;
  starts_ = store.starts.data();
  lengths_ = store.lengths.data();
  flags_ = store.flags.data();
  entry_first_ = store.entry_first.data();
  entry_time_ = store.entry_time.data();
  line_count_ = store.starts.size();
  entry_count_ = store.entry_first.size();
}

std::shared_ptr<const LogIndex> LogIndex::load_lines(const std::string& path, const LoadOptions& options,
                                                     const FirstLines& first_lines) {
  int open_error = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      platform::open_regular_file(path_from_utf8(path), open_error), &std::fclose);
  if (!file) {
    // A FIFO or a device would block or never end.
    return error_only(open_error == 0 ? "not a regular file: '" + path + "'" : failure_text(open_error, path));
  }
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // the blocks go straight into the text
  const auto size = platform::open_file_size(file.get());
  Feed feed;
  feed.size = size ? std::optional<std::size_t>(static_cast<std::size_t>(*size)) : std::nullopt;
  feed.reader = [&](char* buffer, std::size_t capacity, std::size_t block, bool threaded, std::size_t start) {
    return std::make_unique<ReadAhead>(file.get(), buffer, capacity, block, threaded, start);
  };
  feed.failure = [&](const ReadAhead::Progress& read) {
    return failure_text(read.error != 0 ? read.error : EIO, path);
  };
  feed.shrank = [&](std::size_t expected, std::size_t got) {
    return "the file shrank while it was read (" + std::to_string(expected) + " bytes when opened, " +
           std::to_string(got) + " read): '" + path + "'";
  };
  return load_feed(feed, options, first_lines);
}

std::shared_ptr<const LogIndex> LogIndex::load_stream(const std::string& name, const Pull& pull,
                                                      std::optional<std::size_t> size_hint, std::size_t budget,
                                                      const LoadOptions& options, const FirstLines& first_lines) {
  try {
    Feed feed;
    // A hint is believed only up to the budget, and one byte more tells a stream cut there.
    feed.hint = std::min(size_hint.value_or(std::size_t{1} << 20), budget) + 1;
    feed.limit = budget;
    feed.reader = [&](char* buffer, std::size_t capacity, std::size_t block, bool threaded, std::size_t start) {
      return std::make_unique<ReadAhead>(pull, buffer, capacity, block, threaded, start);
    };
    feed.failure = [&](const ReadAhead::Progress& read) { return read.message + ": '" + name + "'"; };
    feed.cut = [&] { return name + " read only to its first " + std::to_string(budget >> 20) + " MB"; };
    return load_feed(feed, options, first_lines);
  } catch (const std::bad_alloc&) {
    return error_only(failure_text(ENOMEM, name));
  } catch (const std::exception& failure) {
    return error_only(failure.what());
  }
}

std::shared_ptr<const LogIndex> LogIndex::load_feed(const Feed& feed, const LoadOptions& options,
                                                    const FirstLines& first_lines) {
  auto index = std::make_shared<LogIndex>();
  Storage& store = *index->storage_;
  LogIndexBuilder builder(*index);
  const std::size_t block = std::max<std::size_t>(options.block_size, 1);
  std::string failure;

  const bool size_error = !feed.size;
  std::size_t capacity = feed.size ? *feed.size : std::min(feed.limit + 1, std::max(feed.hint, block));
  // Room after the text for lines a follow appends, so that they go in place; room not yet
  // written to is address space, not memory.
  const std::size_t room = std::min<std::size_t>(capacity / 8, std::size_t{64} << 20) + (std::size_t{64} << 10);
  store.text = make_large_buffer(capacity + room);
  // A larger text is read on a thread of its own while the part before is indexed.
  auto reader = feed.reader(store.text.get(), capacity, block, (feed.size || feed.hint != 0) && capacity > block, 0);
  std::size_t read_total = 0;  // bytes read and handed on, at their places in the buffer
  bool first_block = true;
  bool cut = false;
  while (true) {
    const ReadAhead::Progress read = reader->wait_beyond(read_total);
    if (read.read == read_total) {
      if (size_error && !read.short_read && !read.failed) {
        if (read_total > feed.limit) {
          cut = true;
          read_total = feed.limit;
          break;
        }
        // The size was not known: the buffer is full, more may follow.
        capacity = std::min(capacity * 2 + block, feed.limit + 1);
        LargeBuffer bigger = make_large_buffer(capacity + room);
        std::memcpy(bigger.get(), store.text.get(), read_total);
        store.text = std::move(bigger);
        reader = feed.reader(store.text.get(), capacity, block, false, read_total);
        continue;
      }
      if (read.failed) {
        failure = feed.failure(read);
      } else if (!size_error && read_total < capacity) {
        // Cut short by someone else: the last line may be torn, so say so after it.
        failure = feed.shrank(capacity, read_total);
      }
      break;
    }
    // The byte past the limit only tells that there is more: it is not indexed.
    read_total = std::min({read.read, read_total + block, feed.limit});
    builder.take(read_total, false);
    if (first_block) {
      builder.reserve_for(capacity);
      first_block = false;
      if (first_lines && read_total == block && read_total < capacity) {
        const std::string_view checked(store.text.get(), builder.valid_end());
        const auto last_break = checked.find_last_of("\r\n");
        if (last_break != std::string_view::npos) first_lines(checked.substr(0, last_break + 1));
      }
    }
    if (options.progress && !options.progress(capacity == 0 ? 1.0 : double(read_total) / double(capacity)))
      return nullptr;
    if (read_total == feed.limit && read.read > feed.limit) {
      cut = true;
      break;
    }
  }
  reader.reset();
  builder.take(read_total, true);
  store.text_capacity = capacity + room;
  if (cut) failure = feed.cut();

  if (!failure.empty()) {
    index->add_error_record(failure, builder.valid_end());
  } else {
    store.text_used = builder.valid_end();
    index->source_bytes_ = read_total;
    index->ends_open_ = builder.ends_open();
    index->open_start_ = builder.open_start();
  }
  // Trimmed only when the estimate from the first block was far off: a trim copies the table, and
  // the room is what a follow appends into.
  const auto trim = [](auto& table) {
    if (table.capacity() - table.size() > table.size() / 4) table.shrink_to_fit();
  };
  trim(store.starts);
  trim(store.lengths);
  trim(store.flags);
  trim(store.entry_first);
  trim(store.entry_time);
  index->publish();
  if (options.progress) options.progress(1.0);
  return index;
}

std::shared_ptr<const LogIndex> LogIndex::appended(std::string_view complete_lines) const {
  auto grown = std::make_shared<LogIndex>(*this);
  if (complete_lines.empty()) return grown;
  const Storage& shared = *storage_;
  // Each new line ends at a line break, so their count bounds the new table rows.
  std::size_t rows = 1;
  for (const char *p = complete_lines.data(), *end = p + complete_lines.size(); (p = find_line_break(p, end)) != end;
       ++p)
    ++rows;
  const bool newest = shared.starts.size() == line_count_ && shared.entry_first.size() == entry_count_ &&
                      shared.text_used == text_size_;
  const auto room = [&](const auto& table, std::size_t used) { return table.capacity() - used >= rows; };
  const bool fits = !ends_open_ && newest && shared.text_capacity - text_size_ >= complete_lines.size() &&
                    room(shared.starts, line_count_) && room(shared.lengths, line_count_) &&
                    room(shared.flags, line_count_) && room(shared.entry_first, entry_count_) &&
                    room(shared.entry_time, entry_count_);
  if (!fits) {
    // One copy with room for an eighth more, so that the appends after it stay in place.
    auto copy = std::make_shared<Storage>();
    const auto with_room = [&](std::size_t used) { return used + used / 8 + rows + 1024; };
    copy->text_capacity = with_room(text_size_) + complete_lines.size();
    copy->text = make_large_buffer(copy->text_capacity);
    if (text_size_ != 0) std::memcpy(copy->text.get(), text_, text_size_);  // an empty index has no text
    copy->text_used = text_size_;
    // A last line without its line break is left out of the copy and read again below.
    std::size_t lines = line_count_, entries = entry_count_;
    if (ends_open_ && lines != 0 && starts_[lines - 1] >= open_start_) {
      --lines;
      --grown->level_counts_[flags_[lines] & LEVEL_MASK];
      if ((flags_[lines] & HEADER_FLAG) != 0) --entries;
    }
    const auto copy_table = [&](auto& into, const auto* from, std::size_t used) {
      into.reserve(with_room(used));
      into.assign(from, from + used);
    };
    copy_table(copy->starts, starts_, lines);
    copy_table(copy->lengths, lengths_, lines);
    copy_table(copy->flags, flags_, lines);
    copy_table(copy->entry_first, entry_first_, entries);
    copy_table(copy->entry_time, entry_time_, entries);
    grown->storage_ = std::move(copy);
  }
  Storage& store = *grown->storage_;
  std::memcpy(store.text.get() + text_size_, complete_lines.data(), complete_lines.size());
  LogIndexBuilder builder(*grown, ends_open_ ? open_start_ : text_size_);
  if (ends_open_) builder.resume_after(text_size_);
  builder.take(text_size_ + complete_lines.size(), true);
  store.text_used = builder.valid_end();
  grown->source_bytes_ = source_bytes_ + complete_lines.size();
  grown->ends_open_ = builder.ends_open();
  grown->open_start_ = builder.open_start();
  grown->publish();
  return grown;
}

std::size_t LogIndex::memory_bytes() const {
  return text_size_ + line_count_ * (sizeof *starts_ + sizeof *lengths_ + sizeof *flags_) +
         entry_count_ * (sizeof *entry_first_ + sizeof *entry_time_);
}

}  // namespace sorrel
