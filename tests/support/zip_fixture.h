#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorrel::testing {

// One deflated entry of a hand-made ZIP: `text`, then `zeros` zero bytes. `declared_size`
// replaces the true size in both headers when given.
struct ZipPart {
  ZipPart(std::string name_, std::string text_, std::size_t zeros_ = 0,
          std::optional<std::uint32_t> declared_size_ = std::nullopt)
      : name(std::move(name_)), text(std::move(text_)), zeros(zeros_), declared_size(declared_size_) {}
  std::string name;
  std::string text;
  std::size_t zeros = 0;
  std::optional<std::uint32_t> declared_size;
};

// A ZIP of `parts` in order, built by hand so that names and sizes can lie.
std::string zip_of_parts(const std::vector<ZipPart>& parts);

// A ZIP of one such entry.
inline std::string zip_of(const std::string& name, const std::string& text, std::size_t zeros,
                          std::optional<std::uint32_t> declared_size = std::nullopt) {
  return zip_of_parts({ZipPart{name, text, zeros, declared_size}});
}

}  // namespace sorrel::testing
