#include <zip.h>

#include <memory>
#include <stdexcept>

#include "platform/paths.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// The entry whose name ends with "/<name>" (or is `name`); empty when there is none.
std::string entry_text(zip_t* archive, const std::string& name, const std::string& archive_path) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const std::string entry = zip_get_name(archive, static_cast<zip_uint64_t>(index), 0);
    if (entry != name && !entry.ends_with("/" + name)) continue;
    zip_stat_t stat;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) break;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) break;
    std::string text(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, text.data(), stat.size);
    zip_fclose(file);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) break;
    return text;
  }
  if (name == "SorrelSupport.log") throw std::runtime_error(archive_path + " holds no readable SorrelSupport.log");
  return {};
}

}  // namespace

ComputerRow row_from_archive(const std::string& archive_path) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &error));
  if (!archive) throw std::runtime_error("cannot open " + archive_path + " as a ZIP archive");
  const std::string support_log = entry_text(archive.get(), "SorrelSupport.log", archive_path);
  ComputerRow row = row_from_reports(support_log, entry_text(archive.get(), "credprov.txt", archive_path),
                                     entry_text(archive.get(), "TLSSettings.txt", archive_path));
  row.archive_name = platform::last_path_component(archive_path);
  return row;
}

}  // namespace sorrel::triage
