#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "common/utf8_path.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct EntryText {
  std::string text;
  bool cut = false;  // the entry holds more than the budget
};

// The first entry named `name` (ASCII letter case aside) or ".../<name>": at most `budget` bytes
// of it, counted as they inflate, whatever size the archive declares. Nothing when there is none.
std::optional<EntryText> entry_text(zip_t* archive, std::string_view name, std::size_t budget) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
    if (raw == nullptr) continue;
    const std::string_view entry = raw;
    const bool named =
        iequals_ascii(entry, name) ||
        (entry.size() > name.size() && iequals_ascii(entry.substr(entry.size() - name.size()), name) &&
         (entry[entry.size() - name.size() - 1] == '/' || entry[entry.size() - name.size() - 1] == '\\'));
    if (!named) continue;
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!file) {
      throw std::runtime_error("cannot open " + std::string(name) + " in the archive: " + zip_strerror(archive));
    }
    EntryText result;
    // The declared size is only a hint, bounded by the budget: a true one spares the copies of growing.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
      result.text.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(stat.size, budget) + 1));
    }
    constexpr std::size_t chunk = 256 * 1024;
    while (true) {
      // One byte past the budget tells a cut entry from one that ends there.
      const std::size_t wanted = std::min(chunk, budget + 1 - result.text.size());
      const std::size_t before = result.text.size();
      result.text.resize(before + wanted);
      const zip_int64_t got = zip_fread(file.get(), result.text.data() + before, wanted);
      if (got < 0) {
        throw std::runtime_error("cannot read " + std::string(name) +
                                 " in the archive: " + zip_file_strerror(file.get()));
      }
      result.text.resize(before + static_cast<std::size_t>(got));
      if (result.text.size() > budget) {
        result.text.resize(budget);
        result.cut = true;
        break;
      }
      if (got == 0) break;
    }
    return result;
  }
  return std::nullopt;
}

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

ComputerRow row_from_zip(zip_t* archive) {
  std::vector<std::string> notes;
  const auto note_cut = [&](std::string_view name, const EntryText& entry, std::size_t budget) {
    if (entry.cut) notes.push_back(std::string(name) + " read only to its first " + megabytes(budget));
  };
  const std::optional<EntryText> support_log = entry_text(archive, "SorrelSupport.log", SUPPORT_LOG_BUDGET);
  if (!support_log) throw std::runtime_error("holds no SorrelSupport.log");
  note_cut("SorrelSupport.log", *support_log, SUPPORT_LOG_BUDGET);
  std::optional<EntryText> credprov = entry_text(archive, "credprov.txt", OUTCOME_BUDGET);
  if (credprov) note_cut("credprov.txt", *credprov, OUTCOME_BUDGET);
  std::optional<EntryText> tls = entry_text(archive, "TLSSettings.txt", OUTCOME_BUDGET);
  if (tls) note_cut("TLSSettings.txt", *tls, OUTCOME_BUDGET);
  ComputerRow row =
      row_from_reports(support_log->text, credprov ? credprov->text : std::string(), tls ? tls->text : std::string());
  row.notes.insert(row.notes.begin(), notes.begin(), notes.end());
  return row;
}

ZipHandle open_zip(zip_source_t* source) {
  zip_error_t error;
  zip_error_init(&error);
  ZipHandle archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    zip_source_free(source);
    throw std::runtime_error("not a readable ZIP archive (" + reason + ")");
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace

ComputerRow row_from_archive(const std::string& archive_path) {
  int open_error = 0;
  // Only a regular file: a FIFO or a device would block or never end.
  std::FILE* file = platform::open_regular_file(path_from_utf8(archive_path), open_error);
  if (file == nullptr) {
    throw std::runtime_error(open_error == 0 ? "not a regular file" : std::generic_category().message(open_error));
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source owns the stream from here and closes it.
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);  // -1: to the end
  if (source == nullptr) {
    std::fclose(file);
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("cannot read the archive (" + reason + ")");
  }
  zip_error_fini(&error);
  ZipHandle archive = open_zip(source);
  ComputerRow row = row_from_zip(archive.get());
  row.archive_name = platform::last_path_component(archive_path);
  return row;
}

ComputerRow row_from_archive_bytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) throw std::runtime_error("cannot read the archive");
  ZipHandle archive = open_zip(source);
  return row_from_zip(archive.get());
}

}  // namespace sorrel::triage
