/*
 * Fills a caller's buffer from a file or a pull function, one block at a time, while the caller
 * consumes what has arrived. The worker reads without the lock, then publishes a whole new
 * Progress; wait_beyond returns a copy of it and sets how far the worker may go on. One mutex
 * guards progress_, taken_ and stopping_, and one condition variable wakes both sides.
 */
#include "logs/read_ahead.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace sorrel {

// A block of 0 is raised to 1, as reads of 0 bytes would never reach an end.
ReadAhead::ReadAhead(std::FILE* file, char* buffer, std::size_t size, std::size_t block, bool threaded,
                     std::size_t start)
    : file_(file), buffer_(buffer), size_(size), block_(std::max<std::size_t>(block, 1)) {
  begin_reading(threaded, start);
}

ReadAhead::ReadAhead(Pull pull, char* buffer, std::size_t size, std::size_t block, bool threaded, std::size_t start)
    : pull_(std::move(pull)), buffer_(buffer), size_(size), block_(std::max<std::size_t>(block, 1)) {
  begin_reading(threaded, start);
}

void ReadAhead::begin_reading(bool threaded, std::size_t start) {
  progress_.read = start;
  progress_.ended = start == size_;
  if (!threaded || progress_.ended) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: read in the waits instead.
  }
}

ReadAhead::~ReadAhead() {
  if (!thread_.joinable()) return;
  {
    // Set under the lock so that the worker cannot miss it between testing its condition and going
    // to sleep. The join still waits for a read in progress.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

ReadAhead::Progress ReadAhead::read_block(Progress now) {
  const std::size_t want = std::min(block_, size_ - now.read);
  if (pull_) {
    std::size_t got = 0;
    try {
      for (std::size_t part = 1; got < want && part != 0; got += part)
        part = pull_(buffer_ + now.read + got, want - got);
    } catch (const std::exception& failure) {
      // Parts already pulled for this block are not counted: read keeps its value from before the
      // block.
      now.failed = now.ended = true;
      now.message = failure.what();
      return now;
    }
    now.read += got;
    if (got < want) now.short_read = now.ended = true;
    if (now.read == size_) now.ended = true;
    return now;
  }
  errno = 0;
  std::size_t got = std::fread(buffer_ + now.read, 1, want, file_);
  if (std::ferror(file_) != 0) {
    // The bytes of a failed read are not trusted.
    now.failed = now.ended = true;
    now.error = errno;
    return now;
  }
  // A read that met a truncation on its way may hold zeros where the file now ends; the new size
  // is in place before that, so it shows here.
  if (const auto size_now = platform::open_file_size(file_); size_now && *size_now < now.read + got) {
    // With 100 bytes read before, 50 got now and a file cut to 120, only 20 count and read ends at
    // 120.
    got = *size_now > now.read ? static_cast<std::size_t>(*size_now - now.read) : 0;
    now.read += got;
    now.short_read = now.ended = true;
    return now;
  }
  now.read += got;
  if (got < want) now.short_read = now.ended = true;
  if (now.read == size_) now.ended = true;
  return now;
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  while (!progress_.ended) {
    // With 1 MB blocks and nothing taken, the worker pauses once 4 MB are read. The limit lies
    // above taken_, so both sides never wait for each other.
    changed_.wait(lock, [this] { return stopping_ || progress_.read < taken_ + BLOCKS_AHEAD * block_; });
    if (stopping_) return;
    const Progress before = progress_;
    lock.unlock();
    const Progress after = read_block(before);
    lock.lock();
    progress_ = after;
    changed_.notify_all();
  }
}

ReadAhead::Progress ReadAhead::wait_beyond(std::size_t taken) {
  std::unique_lock lock(mutex_);
  taken_ = taken;
  if (!thread_.joinable()) {
    if (progress_.read <= taken && !progress_.ended) progress_ = read_block(progress_);
    return progress_;
  }
  changed_.notify_all();
  changed_.wait(lock, [&] { return progress_.read > taken || progress_.ended; });
  return progress_;
}

}  // namespace sorrel
