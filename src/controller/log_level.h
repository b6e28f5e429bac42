#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sorrel {

// Radio button text and the level word the product's `Debug` value stands for, in button order;
// the position is the number stored.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> LOGLEVEL_DISPLAY_MAP{{
    {"Info", "info"},
    {"Debug", "debug"},
    {"Trace", "trace"},
}};

// "info" for a text that is no radio button.
std::string loglevel_word_for_button(std::string_view button_text);
// "Info" for a word that is no level.
std::string loglevel_button_for_word(std::string_view word);

namespace platform {
class Registry;
}

// The level word the product's configuration holds now, as the label shows it ("info" for a
// missing `Debug` value); nullopt when the key is missing or cannot be read.
std::optional<std::string> current_loglevel_word(const platform::Registry& registry);

}  // namespace sorrel
