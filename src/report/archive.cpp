#include "report/archive.h"

#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"
#include "report/report_text.h"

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

class FolderPacker {
 public:
  FolderPacker(zip_t* archive, const fs::path& root, const std::string& archive_path)
      : archive_(archive), root_(root), archive_path_(archive_path) {}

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
    if (error) fail("Cannot read " + shown + ": " + error.message());

    zip_error_t source_error;
    zip_error_init(&source_error);
    // A file source reads in blocks while the archive is written; nothing is held whole in memory.
    zip_source_t* source = zip_source_file_create(utf8_from_path(file).c_str(), 0, -1, &source_error);
    if (source == nullptr) {
      const std::string reason = zip_error_strerror(&source_error);
      zip_error_fini(&source_error);
      fail("Cannot add " + shown + " to " + archive_path_ + ": " + reason);
    }
    zip_error_fini(&source_error);

    const std::string name = utf8_of(file.lexically_relative(root_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      fail("Cannot add " + shown + " to " + archive_path_ + ": " + archive_error(archive_));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, entry, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(archive_, entry, to_time_t(modified), 0) != 0) {
      fail("Cannot add " + shown + " to " + archive_path_ + ": " + archive_error(archive_));
    }
  }

  [[noreturn]] void fail(const std::string& message) const { throw std::runtime_error(message); }

  zip_t* archive_;
  fs::path root_;
  std::string archive_path_;
};

}  // namespace

void pack_folder(const std::string& folder, const std::string& archive_path) {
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
  FolderPacker(archive.get(), root, archive_path).pack(root);
  if (zip_get_num_entries(archive.get(), 0) == 0) {
    write_empty_archive(archive_path);
    return;
  }

  // The entries are compressed and written here; libzip writes to a temporary file and renames
  // it only on success, so a failure leaves no broken archive behind.
  if (zip_close(archive.get()) != 0) {
    throw std::runtime_error("Cannot write " + archive_path + ": " + archive_error(archive.get()));
  }
  static_cast<void>(archive.release());
}

std::string archive_file_name(std::chrono::system_clock::time_point when) {
  return "SorrelSupport" + archive_timestamp(when) + ".zip";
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
