#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sorrel::report {

// zlib's default level, the one `zip -6` and most archivers use.
inline constexpr int ARCHIVE_DEFLATE_LEVEL = 6;

// Raw deflate bytes for `input_size` bytes of input, with the CRC-32 of that input.
struct DeflatedChunk {
  std::string data;
  std::uint32_t crc = 0;
  std::size_t input_size = 0;
};

// Compresses one chunk of a longer input: `dictionary` is the input just before it (up to 32 KiB),
// so matches reach back across the cut as in one stream.
using ChunkCompressor = std::function<DeflatedChunk(std::string_view dictionary, std::string_view input)>;

struct DeflateSettings {
  std::size_t chunk_size = std::size_t{1} << 20;  // input bytes compressed as one job
  unsigned workers = 0;                           // compressing threads; 0: one per processor
  ChunkCompressor compress;                       // empty: deflate_chunk at ARCHIVE_DEFLATE_LEVEL
};

// One chunk as a piece of a raw deflate stream: it ends with a sync flush, on a byte boundary, so
// that pieces compressed apart can be joined; DEFLATE_END closes the joined stream. Throws
// std::runtime_error when zlib fails.
DeflatedChunk deflate_chunk(std::string_view dictionary, std::string_view input, int level);

// An empty final block: the last bytes of a stream made of sync-flushed pieces.
inline constexpr std::string_view DEFLATE_END{"\x03\x00", 2};

// Threads that run submitted jobs in submission order. The destructor drops jobs not yet started
// and waits for those running.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The job's result arrives through the future. A job should return its failure as a value: an
  // exception thrown across would be shared by two threads, whose last owner frees it.
  template <class Job>
  auto submit(Job job) -> std::future<decltype(job())> {
    auto task = std::make_shared<std::packaged_task<decltype(job())()>>(std::move(job));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result;
  }

 private:
  void post(std::function<void()> job);
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The bytes of one file as one raw deflate stream, compressed chunk by chunk on the pool's threads
// and handed out in file order. At most a few chunks are in memory at once.
class DeflateStream {
 public:
  DeflateStream(const std::filesystem::path& file, WorkerPool& pool, const DeflateSettings& settings);

  // Replaces `piece` with the next compressed bytes; false after the last. Throws std::runtime_error
  // when the file cannot be read or a chunk cannot be compressed.
  bool next(std::string& piece);

  // Valid once next() returned false.
  std::uint32_t crc() const { return crc_; }
  std::uint64_t input_size() const { return input_size_; }

 private:
  // A chunk compressed, or why it could not be: the failure's text, taken on the worker's thread.
  struct Compressed {
    DeflatedChunk chunk;
    std::optional<std::string> failure;
  };

  void read_ahead();

  std::filesystem::path file_;
  std::ifstream in_;
  WorkerPool& pool_;
  const DeflateSettings& settings_;
  std::size_t in_flight_;
  std::deque<std::future<Compressed>> pending_;
  std::string dictionary_;
  bool read_all_ = false;
  bool ended_ = false;
  std::uint32_t crc_ = 0;
  std::uint64_t input_size_ = 0;
};

}  // namespace sorrel::report
