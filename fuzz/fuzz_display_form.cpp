// The display form of any record value, built from the input as a small program so that lists and
// records nest tens of thousands deep and texts and bytes hold anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/display_form.h"
#include "diagnostics/records.h"

namespace {

// Reads past the end give zero bytes, so an input that stops in the middle of a value still builds
// one.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint64_t word() {
    std::uint64_t value = 0;
    // The first byte ends up highest: a lone 0x01 at the end of the input gives 1 << 56, the
    // missing seven bytes counting as zero.
    for (int i = 0; i < 8; ++i) value = value << 8 | byte();
    return value;
  }
  std::string text() {
    const std::size_t length = std::min<std::size_t>(byte(), size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One key counter serves all records, so a new key never replaces an earlier item.
void add(std::vector<sorrel::Value*>& open, sorrel::Value item, std::size_t& key) {
  sorrel::Value& into = *open.back();
  if (into.is_object()) {
    into["k" + std::to_string(key++)] = std::move(item);
  } else {
    into.push_back(std::move(item));
  }
}

sorrel::Value* last_child(sorrel::Value& container) { return &container.back(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  sorrel::Value root = sorrel::Value::array();
  // The path from the root to the innermost open container. Only the innermost one grows, so the
  // pointers to its ancestors stay valid even when its own storage moves.
  std::vector<sorrel::Value*> open{&root};
  std::size_t key = 0;
  // Each pass takes at least one byte, so the loop ends; containers still open then are already in
  // the tree.
  while (!in.done()) {
    switch (in.byte() % 9) {
      case 0:
        add(open, sorrel::Value::array(), key);
        open.push_back(last_child(*open.back()));
        break;
      case 1:
        add(open, sorrel::Value::object(), key);
        open.push_back(last_child(*open.back()));
        break;
      case 2:
        // The root is never popped, since add needs an open container.
        if (open.size() > 1) open.pop_back();
        break;
      case 3: add(open, in.text(), key); break;
      case 4: add(open, static_cast<std::int64_t>(in.word()), key); break;
      // Eight 0xFF bytes give 18446744073709551615 here but -1 in the signed case above.
      case 5: add(open, in.word(), key); break;
      case 6: add(open, (in.byte() & 1) != 0, key); break;
      case 7: add(open, nullptr, key); break;
      case 8: {
        const std::string bytes = in.text();
        add(open, sorrel::Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), key);
        break;
      }
    }
  }
  const std::string whole = sorrel::display_form(root);
  if (whole.empty() || whole.front() != '[' || whole.back() != ']') __builtin_trap();
  for (const auto& item : root) static_cast<void>(sorrel::display_form(item));
  sorrel::Value record = sorrel::Value::object();
  // Moving avoids copying a deep tree; root must not be read after this.
  record["value"] = std::move(root);
  static_cast<void>(sorrel::display_or(record, "value", "N/A"));
  return 0;
}
