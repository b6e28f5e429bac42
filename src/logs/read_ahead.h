#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace sorrel {

// Reads a file of known size into one buffer, block by block, on a thread of its own that stays at
// most a few blocks ahead of what has been taken, so that reading a large log and indexing it
// overlap. Without that thread (a small file, or one that could not be started) each wait reads
// one block itself. A file cut short meanwhile ends the reading where it now ends.
class ReadAhead {
 public:
  struct Progress {
    std::size_t read = 0;  // bytes in the buffer from its start
    bool ended = false;    // no more will come: the end was reached, cut short or failed
    bool short_read = false;
    bool failed = false;
    int error = 0;  // errno of a failed read, when known
    std::string message;  // why a pulled read failed
  };
  // Up to `size` next bytes of a stream into `data`, 0 at its end; throws std::exception on failure.
  using Pull = std::function<std::size_t(char* data, std::size_t size)>;

  // The buffer holds `size` bytes; the first `start` of them are read already.
  ReadAhead(std::FILE* file, char* buffer, std::size_t size, std::size_t block, bool threaded, std::size_t start = 0);
  // The same from a stream (an archive entry inflating, say), which fills at most `size` bytes.
  ReadAhead(Pull pull, char* buffer, std::size_t size, std::size_t block, bool threaded, std::size_t start = 0);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits until more than `taken` bytes are in the buffer or reading has ended; `taken` also lets
  // the thread read further.
  Progress wait_beyond(std::size_t taken);

 private:
  static constexpr std::size_t BLOCKS_AHEAD = 4;
  // One read after `read`; the outcome for progress_, without the lock.
  Progress read_block(Progress now);
  void run();
  void begin_reading(bool threaded, std::size_t start);

  std::FILE* const file_ = nullptr;
  const Pull pull_;
  char* const buffer_;
  const std::size_t size_;
  const std::size_t block_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Progress progress_;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace sorrel
