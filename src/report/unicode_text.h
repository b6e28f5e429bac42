#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel {

// A text with every character case-folded (full folding) and canonically decomposed, so "ZOË",
// "zoë" and "zoe\u0308" read the same, and where each folded byte came from. Invalid UTF-8 bytes
// fold to 0xFF, a byte no valid text holds, so they never take part in a match.
struct FoldedText {
  std::string folded;
  // origin[i]: the byte of the original text whose character gave folded byte i; one more entry
  // at the end holds the original's size.
  std::vector<std::uint32_t> origin;

  // Whether folded byte `at` starts the folding of a character (a match must start and end there).
  bool starts_character(std::size_t at) const { return at == 0 || at >= folded.size() || origin[at] != origin[at - 1]; }
};

// One pass over the text: the redactor's tokenizer, and the measure its speed is held to.
FoldedText fold_text(std::string_view text);
// The same into `out`, keeping its buffers.
void fold_text(std::string_view text, FoldedText& out);

// The folding of the character at `at` into `out` (room for kMaxFoldedCharacter bytes): how many
// bytes it wrote, with `length` set to how many of the text it took. An invalid byte folds to 0xFF
// and takes one. fold_text is this, character by character.
inline constexpr std::size_t kMaxFoldedCharacter = 64;
std::size_t fold_character(std::string_view text, std::size_t at, char* out, std::size_t& length);

// The folded form of a short text, such as a name to look for.
std::string folded(std::string_view text);

// Letters, marks, digits and connector punctuation (such as "_") in any script.
bool is_word_character(char32_t character);

// Whether the character that ends just before `at` (or starts at `at`) is a word character;
// false at the ends of the text and for invalid bytes.
bool word_before(std::string_view text, std::size_t at);
bool word_after(std::string_view text, std::size_t at);
// Whether the character at `at` is a word character, with `length` set to its bytes (1 for an
// invalid byte, which is none).
bool word_character_at(std::string_view text, std::size_t at, std::size_t& length);

// The first and the last character of a text; U+FFFD when invalid, 0 when empty.
char32_t first_character(std::string_view text);
char32_t last_character(std::string_view text);

}  // namespace sorrel
