/*
 * Opens a support ZIP through libzip, from a file or from memory, and inflates single entries on
 * request. Both ways of opening end in the private constructor, which lists the entries once and
 * refuses an archive without the main log. A read by name goes through find to an Entry, then
 * through a Stream whose chunks are counted against a byte budget. Streams draw on the bundle's
 * open archive, so they must be read while that bundle is alive. Failures to open or inflate
 * surface as BundleError.
 */
#include "report/bundle.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>
#include <utility>

#include "common/text.h"
#include "common/utf8.h"
#include "common/utf8_path.h"
#include "platform/files.h"

namespace sorrel::report {
namespace {

bool named(std::string_view entry, std::string_view name) {
  if (iequals_ascii(entry, name)) return true;
  if (entry.size() <= name.size()) return false;
  // Only a whole last path component counts. For "SorrelSupport.log" (17 bytes),
  // "run1/SorrelSupport.log" has '/' at 22 - 17 - 1 = 4 and matches, while "OldSorrelSupport.log"
  // has 'd' there and does not. The size test above guarantees that this character exists.
  const char before = entry[entry.size() - name.size() - 1];
  return (before == '/' || before == '\\') && iequals_ascii(entry.substr(entry.size() - name.size()), name);
}

bool ends_with_ascii(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && iequals_ascii(text.substr(text.size() - end.size()), end);
}

// Copies the text before releasing the error, which owns the string libzip returns. The caller
// must not finalise the error again.
std::string error_text(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

struct Bundle::Archive {
  std::string bytes;  // the archive itself when opened from memory
  zip_t* zip = nullptr;
  ~Archive() {
    // The destructor body runs before the members are destroyed, so libzip lets go of the archive
    // while `bytes` still exists.
    if (zip != nullptr) zip_discard(zip);
  }
};

struct Bundle::Stream::State {
  zip_file_t* file = nullptr;
  std::string name;
  ~State() {
    if (file != nullptr) zip_fclose(file);
  }
};

Bundle::Stream::Stream(std::unique_ptr<State> state) : state_(std::move(state)) {}
Bundle::Stream::Stream(Stream&&) noexcept = default;
Bundle::Stream& Bundle::Stream::operator=(Stream&&) noexcept = default;
Bundle::Stream::~Stream() = default;

std::size_t Bundle::Stream::read(char* data, std::size_t size) {
  if (size == 0) return 0;
  const zip_int64_t got = zip_fread(state_->file, data, size);
  if (got < 0) {
    throw BundleError("cannot read " + state_->name + " in the archive: " + zip_file_strerror(state_->file));
  }
  return static_cast<std::size_t>(got);
}

Bundle::Bundle(std::unique_ptr<Archive> archive) : archive_(std::move(archive)) {
  const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* raw = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(index), 0);
    // The stored index is the archive's own, not the position in entries_. If the second of three
    // entries has no name, the list holds indexes 0 and 2, and both still open the right data.
    if (raw == nullptr) continue;
    entries_.push_back(Entry{raw, static_cast<std::uint64_t>(index)});
  }
  if (find("SorrelSupport.log") == nullptr) throw BundleError("holds no SorrelSupport.log");
}

// A move passes on the heap-allocated Archive without relocating it, so the buffer libzip reads
// from keeps its address. These members are defaulted here because destroying the pointer needs
// the complete Archive type.
Bundle::Bundle(Bundle&&) noexcept = default;
Bundle& Bundle::operator=(Bundle&&) noexcept = default;
Bundle::~Bundle() = default;

namespace {

// Takes `source` in all cases.
zip_t* open_source(zip_source_t* source) {
  zip_error_t error;
  zip_error_init(&error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    // libzip takes over the source only when the open succeeds, so after a failure it is still
    // ours to free.
    zip_source_free(source);
    throw BundleError("not a readable ZIP archive (" + error_text(error) + ")");
  }
  zip_error_fini(&error);
  return zip;
}

}  // namespace

Bundle Bundle::open(const std::string& path) {
  int open_error = 0;
  // Only a regular file: a FIFO or a device would block or never end.
  std::FILE* file = platform::open_regular_file(path_from_utf8(path), open_error);
  if (file == nullptr) {
    throw BundleError(open_error == 0 ? "not a regular file" : std::generic_category().message(open_error));
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source owns the stream from here and closes it.
  zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);  // -1: to the end
  if (source == nullptr) {
    // Without a source nothing else owns the stream, so it is closed here.
    std::fclose(file);
    throw BundleError("cannot read the archive (" + error_text(error) + ")");
  }
  zip_error_fini(&error);
  auto archive = std::make_unique<Archive>();
  archive->zip = open_source(source);
  return Bundle(std::move(archive));
}

Bundle Bundle::from_bytes(std::string bytes) {
  auto archive = std::make_unique<Archive>();
  // The bytes reach their final place before libzip is given their address: the source keeps the
  // pointer and, with the 0 passed below, neither copies nor frees the buffer.
  archive->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
  if (source == nullptr) throw BundleError("cannot read the archive (" + error_text(error) + ")");
  zip_error_fini(&error);
  archive->zip = open_source(source);
  return Bundle(std::move(archive));
}

const Bundle::Entry* Bundle::find(std::string_view name) const {
  const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return named(e.name, name); });
  // The pointer refers into entries_, so it is good only as long as that list. With duplicate
  // names the first in archive order wins.
  return at == entries_.end() ? nullptr : &*at;
}

std::vector<Bundle::Entry> Bundle::text_entries() const {
  std::vector<Entry> texts;
  for (const Entry& entry : entries_) {
    if (ends_with_ascii(entry.name, ".log") || ends_with_ascii(entry.name, ".txt")) texts.push_back(entry);
  }
  return texts;
}

Bundle::Stream Bundle::stream(const Entry& entry) const {
  auto state = std::make_unique<Stream::State>();
  state->name = shown_entry_name(entry.name);
  // Opening by index rather than by name reaches the chosen entry even when several share a name.
  state->file = zip_fopen_index(archive_->zip, entry.index, 0);
  if (state->file == nullptr) {
    throw BundleError("cannot open " + state->name + " in the archive: " + zip_strerror(archive_->zip));
  }
  return Stream(std::move(state));
}

std::optional<std::uint64_t> Bundle::declared_size(const Entry& entry) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_->zip, entry.index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
    return std::nullopt;
  }
  return stat.size;
}

Bundle::Text Bundle::read(const Entry& entry, std::size_t budget) const {
  Stream in = stream(entry);
  Text result;
  // The declared size only spares the copies of growing, and only up to the budget.
  if (const auto size = declared_size(entry)) {
    result.text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*size, budget) + 1));
  }
  std::array<char, 64 * 1024> chunk;
  while (true) {
    // One byte past the budget tells a cut entry from one that ends there.
    const std::size_t wanted = std::min(chunk.size(), budget + 1 - result.text.size());
    const std::size_t got = in.read(chunk.data(), wanted);
    if (got == 0) break;
    result.text.append(chunk.data(), got);
    if (result.text.size() > budget) {
      result.text.resize(budget);
      result.cut = true;
      break;
    }
  }
  return result;
}

std::optional<Bundle::Text> Bundle::read(std::string_view name, std::size_t budget) const {
  const Entry* entry = find(name);
  // A missing entry gives nothing, whereas an empty one gives a Text with an empty string.
  if (entry == nullptr) return std::nullopt;
  return read(*entry, budget);
}

std::string shown_entry_name(std::string_view name) {
  constexpr std::size_t longest = 120;
  std::string shown;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const auto* end = p + name.size();
  // The limit is tested between characters, so none is split: a 3-byte character that starts after
  // 119 bytes is still added whole, giving 122.
  while (p < end && shown.size() < longest) {
    bool truncated = false;
    const std::size_t length = utf8_sequence_length(p, end, truncated);
    // Replaces invalid bytes, the ASCII controls with DEL, and the two-byte forms of U+0080 to
    // U+009F. An invalid byte advances by one only, so the bytes after it are examined afresh.
    if (length == 0 || (length == 1 && (*p < 0x20 || *p == 0x7F)) ||
        (length == 2 && utf8_code_point(p, length) < 0xA0)) {
      shown += '?';
      p += length == 0 ? 1 : length;
      continue;
    }
    shown.append(reinterpret_cast<const char*>(p), length);
    p += length;
  }
  if (p < end) shown += "…";
  return shown;
}

std::string cut_note(std::string_view name, std::size_t budget) {
  // The shift divides by 1048576 and drops the remainder: 67108864 bytes show as 64 MB.
  return std::string(name) + " read only to its first " + std::to_string(budget >> 20) + " MB";
}

}  // namespace sorrel::report
