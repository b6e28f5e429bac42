#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel::report {

// A bundle that cannot be read: the text says why in one sentence ("not a readable ZIP archive
// (...)", "holds no SorrelSupport.log", ...), without the bundle's name, which the caller adds.
class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A support bundle (the ZIP a collection run makes) opened for reading in memory. Nothing is ever
// extracted and no entry name is used as a path: entries are found by name only. Inflated bytes
// are counted as they come, whatever sizes the archive declares, and each read stops at its
// budget. One object is used by one thread at a time; open another for another thread.
class Bundle {
 public:
  struct Entry {
    std::string name;  // as stored, which may be anything
    std::uint64_t index = 0;
  };
  struct Text {
    std::string text;
    bool cut = false;  // the entry holds more than the budget
  };
  // Inflates one entry block by block.
  class Stream {
   public:
    Stream(Stream&&) noexcept;
    Stream& operator=(Stream&&) noexcept;
    ~Stream();
    // Up to `size` next bytes into `data`; 0 at the end. Throws BundleError on a broken entry.
    std::size_t read(char* data, std::size_t size);

   private:
    friend class Bundle;
    struct State;
    explicit Stream(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };

  // The bundle in the regular file at `path` (UTF-8). Throws BundleError when it is not a regular
  // file, not a ZIP archive, or holds no "SorrelSupport.log".
  static Bundle open(const std::string& path);
  // The same from bytes in memory (kept by the bundle).
  static Bundle from_bytes(std::string bytes);

  Bundle(Bundle&&) noexcept;
  Bundle& operator=(Bundle&&) noexcept;
  ~Bundle();

  const std::vector<Entry>& entries() const { return entries_; }
  // The first entry named `name`, or ".../<name>", ASCII letter case aside.
  const Entry* find(std::string_view name) const;
  // Entries that hold text: names ending ".log" or ".txt", in archive order.
  std::vector<Entry> text_entries() const;
  // An inflating stream over `entry`, which must come from entries().
  Stream stream(const Entry& entry) const;
  // At most `budget` bytes of `entry`.
  Text read(const Entry& entry, std::size_t budget) const;
  // The same by name; nothing when there is no such entry.
  std::optional<Text> read(std::string_view name, std::size_t budget) const;
  // The size the archive declares for `entry`, when it declares one: a hint only.
  std::optional<std::uint64_t> declared_size(const Entry& entry) const;

 private:
  struct Archive;
  explicit Bundle(std::unique_ptr<Archive> archive);
  std::unique_ptr<Archive> archive_;
  std::vector<Entry> entries_;
};

// Entry names as they may be shown: control characters and invalid UTF-8 become "?", and a name
// longer than 120 bytes is cut with "…".
std::string shown_entry_name(std::string_view name);

// "SorrelSupport.log read only to its first 64 MB": the note for an entry cut at `budget`.
std::string cut_note(std::string_view name, std::size_t budget);

}  // namespace sorrel::report
