#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrel {

// The product's log level, as the `Debug` value stores it (0, 1, 2).
enum class ProductLogLevel : std::uint8_t { info = 0, debug = 1, trace = 2 };

// The level's three spellings: the radio button's text, the word of result lines and notes, and the
// number the registry holds.
struct ProductLogLevelSpelling {
  ProductLogLevel level;
  std::string_view button;
  std::string_view word;
};

// In radio button order.
inline constexpr std::array<ProductLogLevelSpelling, 3> PRODUCT_LOG_LEVELS{{
    {ProductLogLevel::info, "Info", "info"},
    {ProductLogLevel::debug, "Debug", "debug"},
    {ProductLogLevel::trace, "Trace", "trace"},
}};

// "Info", "Debug", "Trace".
std::string level_button_text(ProductLogLevel level);
// "info", "debug", "trace".
std::string level_word(ProductLogLevel level);
std::uint32_t level_number(ProductLogLevel level);
// nullopt for anything that is not one of the three words / numbers.
std::optional<ProductLogLevel> level_from_word(std::string_view word);
std::optional<ProductLogLevel> level_from_number(std::int64_t number);

namespace platform {
class Registry;
}

// The level the product's configuration holds now (info for a missing `Debug` value or one that
// names no level); nullopt when the key is missing or cannot be read.
std::optional<ProductLogLevel> current_loglevel(const platform::Registry& registry);

}  // namespace sorrel
