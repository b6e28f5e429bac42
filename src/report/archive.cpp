#include "report/archive.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "common/utf8_path.h"

namespace sorrel::report {
namespace fs = std::filesystem;
namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveCloser>;

std::string utf8_of(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return {text.begin(), text.end()};
}

std::string archive_error(zip_t* archive) { return zip_strerror(archive); }

std::time_t to_time_t(fs::file_time_type when) {
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
}

// libzip writes no file for an archive without entries; a run folder with nothing in it still
// gets a valid, empty archive: the bare end-of-central-directory record.
void write_empty_archive(const std::string& archive_path) {
  static constexpr char empty_zip[22] = {'P', 'K', 5, 6};
  std::ofstream out(path_from_utf8(archive_path), std::ios::binary | std::ios::trunc);
  out.write(empty_zip, sizeof empty_zip);
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + archive_path);
}

// The first failure of an entry's data while the archive is written, told in the packer's words.
struct PackFailure {
  std::optional<std::string> file;
  std::string reason;
};

// A libzip source that hands over a file already deflated (by a DeflateStream), with its size and
// CRC, so that libzip writes the bytes as they come instead of compressing them itself.
class DeflatedFileSource {
 public:
  DeflatedFileSource(fs::path file, std::uint64_t size, const zip_file_attributes_t& attributes, WorkerPool& pool,
                     const DeflateSettings& settings, std::shared_ptr<PackFailure> failure)
      : file_(std::move(file)),
        expected_size_(size),
        attributes_(attributes),
        pool_(pool),
        settings_(settings),
        failure_(std::move(failure)) {
    zip_error_init(&error_);
  }
  ~DeflatedFileSource() { zip_error_fini(&error_); }
  DeflatedFileSource(const DeflatedFileSource&) = delete;
  DeflatedFileSource& operator=(const DeflatedFileSource&) = delete;

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<DeflatedFileSource*>(state);
    if (command == ZIP_SOURCE_FREE) {
      delete self;
      return 0;
    }
    try {
      return self->handle(data, length, command);
    } catch (const std::exception& failure) {
      // Nothing may pass through libzip's C frames; the failure ends the archive's writing.
      if (!self->failure_->file) {
        self->failure_->file = utf8_from_path(self->file_);
        self->failure_->reason = failure.what();
      }
      zip_error_set(&self->error_, ZIP_ER_READ, 0);
      return -1;
    }
  }

 private:
  zip_int64_t handle(void* data, zip_uint64_t length, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_OPEN:
        stream_.emplace(file_, pool_, settings_);
        piece_.clear();
        offset_ = 0;
        compressed_size_ = 0;
        finished_ = false;
        return 0;
      case ZIP_SOURCE_READ: return read(static_cast<char*>(data), length);
      case ZIP_SOURCE_CLOSE: stream_.reset(); return 0;
      case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_COMP_METHOD | ZIP_STAT_SIZE;
        stat->comp_method = ZIP_CM_DEFLATE;
        stat->size = expected_size_;
        if (finished_) {
          stat->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
          stat->size = size_;
          stat->crc = crc_;
          stat->comp_size = compressed_size_;
        }
        return sizeof(*stat);
      }
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
        if (length < sizeof(attributes_)) {
          zip_error_set(&error_, ZIP_ER_INVAL, 0);
          return -1;
        }
        std::memcpy(data, &attributes_, sizeof(attributes_));
        return sizeof(attributes_);
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
      default: zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }

  zip_int64_t read(char* data, zip_uint64_t length) {
    zip_uint64_t copied = 0;
    while (copied < length && stream_) {
      if (offset_ == piece_.size()) {
        offset_ = 0;
        if (!stream_->next(piece_)) {
          finished_ = true;
          crc_ = stream_->crc();
          size_ = stream_->input_size();
          piece_.clear();
          break;
        }
        continue;
      }
      const std::size_t part =
          std::min<std::size_t>(piece_.size() - offset_, static_cast<std::size_t>(length - copied));
      std::memcpy(data + copied, piece_.data() + offset_, part);
      offset_ += part;
      copied += part;
      compressed_size_ += part;
    }
    return static_cast<zip_int64_t>(copied);
  }

  fs::path file_;
  std::uint64_t expected_size_;
  zip_file_attributes_t attributes_;
  WorkerPool& pool_;
  const DeflateSettings& settings_;
  std::shared_ptr<PackFailure> failure_;
  zip_error_t error_{};
  std::optional<DeflateStream> stream_;
  std::string piece_;
  std::size_t offset_ = 0;
  std::uint64_t compressed_size_ = 0;
  bool finished_ = false;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0;
};

class FolderPacker {
 public:
  FolderPacker(zip_t* archive, const fs::path& root, const std::string& archive_path, WorkerPool& pool,
               const DeflateSettings& settings, std::shared_ptr<PackFailure> failure)
      : archive_(archive),
        root_(root),
        archive_path_(archive_path),
        pool_(pool),
        settings_(settings),
        failure_(std::move(failure)) {}

  // Top-down like a folder walk: a folder's files in listing order, then each subfolder in turn.
  void pack(const fs::path& folder) {
    std::vector<fs::path> subfolders;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) fail("Cannot list " + utf8_of(folder) + ": " + error.message());
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
      if (error) break;
      const fs::directory_entry& entry = *listing;
      // A linked folder is not entered, which also keeps a link loop from walking forever.
      if (entry.is_directory(error) && !entry.is_symlink(error)) {
        subfolders.push_back(entry.path());
      } else if (entry.is_regular_file(error)) {
        add_file(entry.path());
      }
    }
    if (error) fail("Cannot list " + utf8_of(folder) + ": " + error.message());
    for (const fs::path& subfolder : subfolders) pack(subfolder);
  }

 private:
  void add_file(const fs::path& file) {
    const std::string shown = utf8_of(file);
    std::error_code error;
    const auto modified = fs::last_write_time(file, error);
    const auto size = error ? 0 : fs::file_size(file, error);
    if (error) fail("Cannot read " + shown + ": " + error.message());

    zip_source_t* source = deflated_source(file, size, shown);
    const std::string name = utf8_of(file.lexically_relative(root_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      fail("Cannot add " + shown + " to " + archive_path_ + ": " + archive_error(archive_));
    }
    // The method comes from the source: deflate, compressed already, so libzip only writes it.
    if (zip_file_set_mtime(archive_, static_cast<zip_uint64_t>(index), to_time_t(modified), 0) != 0) {
      fail("Cannot add " + shown + " to " + archive_path_ + ": " + archive_error(archive_));
    }
  }

  // The file's attributes (as libzip's own file source gives them) on a source of its deflated bytes.
  zip_source_t* deflated_source(const fs::path& file, std::uint64_t size, const std::string& shown) {
    zip_error_t source_error;
    zip_error_init(&source_error);
    zip_file_attributes_t attributes;
    zip_file_attributes_init(&attributes);
    zip_source_t* probe = zip_source_file_create(utf8_from_path(file).c_str(), 0, -1, &source_error);
    if (probe != nullptr) {
      const int got = zip_source_get_file_attributes(probe, &attributes);
      zip_source_free(probe);
      if (got == 0) {
        auto* state = new DeflatedFileSource(file, size, attributes, pool_, settings_, failure_);
        zip_source_t* source = zip_source_function_create(&DeflatedFileSource::callback, state, &source_error);
        if (source != nullptr) {
          zip_error_fini(&source_error);
          return source;
        }
        delete state;
      }
    }
    const std::string reason = zip_error_strerror(&source_error);
    zip_error_fini(&source_error);
    fail("Cannot add " + shown + " to " + archive_path_ + ": " + reason);
  }

  [[noreturn]] void fail(const std::string& message) const { throw std::runtime_error(message); }

  zip_t* archive_;
  fs::path root_;
  std::string archive_path_;
  WorkerPool& pool_;
  const DeflateSettings& settings_;
  std::shared_ptr<PackFailure> failure_;
};

}  // namespace

void pack_folder(const std::string& folder, const std::string& archive_path, const DeflateSettings& settings) {
  DeflateSettings used = settings;
  if (used.workers == 0) used.workers = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
  // Declared before the archive, so that no source outlives the threads that feed it.
  WorkerPool pool(used.workers);
  const auto failure = std::make_shared<PackFailure>();

  int open_error = 0;
  const fs::path archive_file = path_from_utf8(archive_path);
  // An archive of the same name (two runs in one second) is replaced, not opened and added to.
  ArchiveHandle archive(zip_open(utf8_from_path(archive_file).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &open_error));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, open_error);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("Cannot create " + archive_path + ": " + reason);
  }

  const fs::path root = path_from_utf8(folder);
  FolderPacker(archive.get(), root, archive_path, pool, used, failure).pack(root);
  if (zip_get_num_entries(archive.get(), 0) == 0) {
    write_empty_archive(archive_path);
    return;
  }

  // The entries are compressed (on the pool's threads, a few chunks ahead) and written here;
  // libzip writes to a temporary file and renames it only on success, so a failure leaves no
  // broken archive behind.
  if (zip_close(archive.get()) != 0) {
    if (failure->file) {
      throw std::runtime_error("Cannot add " + *failure->file + " to " + archive_path + ": " + failure->reason);
    }
    throw std::runtime_error("Cannot write " + archive_path + ": " + archive_error(archive.get()));
  }
  static_cast<void>(archive.release());
}

void remove_tree_quietly(const std::string& folder) noexcept {
  try {
    const fs::path root = path_from_utf8(folder);
    std::error_code error;
    std::vector<fs::path> children;
    if (fs::is_directory(fs::symlink_status(root, error))) {
      for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        children.push_back(it->path());
      }
    }
    // Keep going past what cannot be removed: as much as possible goes.
    for (const fs::path& child : children) {
      if (fs::is_directory(fs::symlink_status(child, error))) {
        remove_tree_quietly(utf8_of(child));
      } else {
        fs::remove(child, error);
      }
    }
    fs::remove(root, error);
  } catch (...) {
    // Removal is best effort by design; nothing passes out.
  }
}

}  // namespace sorrel::report
