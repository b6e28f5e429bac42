/*
 * Compresses a file on several threads into one raw deflate stream. DeflateStream::next has
 * read_ahead queue chunks on the WorkerPool, each with the 32 KiB of input before it, then waits
 * for the oldest, so that pieces come out in file order whichever finishes first. Chunk checksums
 * are combined on the way, and an empty final block ends the stream. The pool and the settings are
 * held by reference and must outlive the stream.
 */
#include "report/deflate_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace sorrel::report {
namespace {

constexpr std::size_t window_size = 32768;  // how far back deflate looks

// zlib sets `msg` only for some errors; the code's general text serves for the rest.
std::runtime_error zlib_failure(int code, const z_stream& stream) {
  return std::runtime_error("compression failed: " + std::string(stream.msg != nullptr ? stream.msg : zError(code)));
}

// Frees zlib's state on every way out of deflate_chunk, exceptions included. A copy would free the
// same state twice.
class Deflater {
 public:
  explicit Deflater(int level) {
    // Raw deflate (negative window bits): the ZIP entry holds no zlib header.
    const int code = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) throw zlib_failure(code, stream_);
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  z_stream& operator*() { return stream_; }

 private:
  // Zeroed because deflateInit2 reads the allocator fields; null selects zlib's own.
  z_stream stream_{};
};

}  // namespace

DeflatedChunk deflate_chunk(std::string_view dictionary, std::string_view input, int level) {
  Deflater deflater(level);
  z_stream& stream = *deflater;
  // Of 40000 bytes the first 7232 are dropped.
  if (dictionary.size() > window_size) dictionary = dictionary.substr(dictionary.size() - window_size);
  // The dictionary is not part of the output: whoever inflates the joined stream has just produced
  // those bytes.
  if (!dictionary.empty()) {
    const int code = deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                          static_cast<uInt>(dictionary.size()));
    if (code != Z_OK) throw zlib_failure(code, stream);
  }
  DeflatedChunk chunk;
  chunk.input_size = input.size();
  // Covers this chunk alone, starting from 0; next() joins it to the file's checksum.
  chunk.crc = static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<z_size_t>(input.size())));
  // The bound covers the whole chunk; the sync flush adds a few bytes more.
  chunk.data.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  std::size_t written = 0;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data.data() + written);
    stream.avail_out = static_cast<uInt>(chunk.data.size() - written);
    const int code = deflate(&stream, Z_SYNC_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible, which is not a failure.
    if (code != Z_OK && code != Z_BUF_ERROR) throw zlib_failure(code, stream);
    written = chunk.data.size() - stream.avail_out;
    // Space left over means that deflate stopped because it was done; a full buffer may hide more
    // output, so it is doubled and the call repeated.
    if (stream.avail_out != 0 && stream.avail_in == 0) break;  // flushed completely
    chunk.data.resize(chunk.data.size() * 2);
  }
  chunk.data.resize(written);
  return chunk;
}

WorkerPool::WorkerPool(unsigned threads) {
  // At least one thread, or the futures of submitted jobs would never become ready.
  for (unsigned i = 0; i < std::max(threads, 1U); ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Destroying a task that has not run leaves a broken promise in its future, so a waiting
    // caller gets an exception instead of hanging.
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  while (true) {
    // Declared inside the loop, so a finished job's captured input is released before the next
    // wait.
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so that other workers can take jobs meanwhile.
    job();  // a packaged task: its failure goes to its future
  }
}

DeflateStream::DeflateStream(const std::filesystem::path& file, WorkerPool& pool, const DeflateSettings& settings)
    : file_(file),
      pool_(pool),
      settings_(settings),
      // Enough queued chunks to keep every worker busy while the oldest is handed out.
      in_flight_(std::max(settings.workers, 1U) + 1) {
  // Cleared so that an older error is not reported; ENOENT stands in if opening sets none.
  errno = 0;
  in_.open(file, std::ios::binary);
  if (!in_) {
    const int error = errno != 0 ? errno : ENOENT;
    throw std::runtime_error(std::generic_category().message(error));
  }
}

void DeflateStream::read_ahead() {
  // A chunk size of 0 would read nothing and make the file look empty.
  const std::size_t chunk_size = std::max<std::size_t>(settings_.chunk_size, 1);
  while (!read_all_ && pending_.size() < in_flight_) {
    std::string input(chunk_size, '\0');
    errno = 0;
    in_.read(input.data(), static_cast<std::streamsize>(input.size()));
    // Only bad() is an error: a short last read also sets the fail bit.
    if (in_.bad()) throw std::runtime_error(std::generic_category().message(errno != 0 ? errno : EIO));
    input.resize(static_cast<std::size_t>(in_.gcount()));
    if (input.size() < chunk_size) read_all_ = true;
    // Reached when the size is a multiple of the chunk size: 2 MiB in 1 MiB chunks takes a third,
    // empty read.
    if (input.empty()) break;
    // Copied before this chunk is added, since it must hold only earlier input.
    std::string dictionary = dictionary_;
    // The next chunk's dictionary: the last 32 KiB of all input so far.
    dictionary_.append(input, input.size() - std::min(input.size(), window_size));
    if (dictionary_.size() > window_size) dictionary_.erase(0, dictionary_.size() - window_size);
    // The job owns copies of all it uses and never touches the stream. A custom `compress` may run
    // on several threads at once.
    pending_.push_back(
        pool_.submit([compress = settings_.compress, dictionary = std::move(dictionary), input = std::move(input)] {
          try {
            return Compressed{
                compress ? compress(dictionary, input) : deflate_chunk(dictionary, input, ARCHIVE_DEFLATE_LEVEL), {}};
          } catch (const std::exception& failure) {
            return Compressed{{}, std::string(failure.what())};
          }
        }));
  }
}

bool DeflateStream::next(std::string& piece) {
  if (ended_) return false;
  read_ahead();
  // Nothing is pending only once the file is fully read; an empty file yields just the end block.
  if (pending_.empty()) {
    piece.assign(DEFLATE_END);
    ended_ = true;
    return true;
  }
  Compressed compressed = pending_.front().get();
  pending_.pop_front();
  if (compressed.failure) throw std::runtime_error(*compressed.failure);
  DeflatedChunk& chunk = compressed.chunk;
  // The chunk's length is needed to shift the earlier checksum past it, so chunks must be combined
  // in file order.
  crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, chunk.crc, static_cast<z_off_t>(chunk.input_size)));
  input_size_ += chunk.input_size;
  piece = std::move(chunk.data);
  return true;
}

}  // namespace sorrel::report
