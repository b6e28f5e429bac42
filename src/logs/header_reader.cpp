#include "logs/header_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

namespace sorrel {
namespace {

// Bytes are read eight at a time as a little-endian word, byte i at bits 8i.
std::uint64_t word_at(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

constexpr std::uint64_t EACH = 0x0101010101010101;  // times a byte: that byte in every place
constexpr std::uint64_t HIGH_BITS = 0x80 * EACH;

// A mask of the first `count` bytes.
constexpr std::uint64_t first_bytes(std::size_t count) {
  return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// Eight bytes of a fixed shape, 'd' standing for an ASCII digit.
struct Shape {
  std::uint64_t text = 0;    // the separators, and '0' where a digit goes
  std::uint64_t fixed = 0;   // bits that must equal `text`: all of a separator, the high half of a digit
  std::uint64_t nudge = 0;   // 6 per digit: a low half above 9 then carries into the high half
  std::uint64_t digits = 0;  // the high half of each digit
};

constexpr Shape shape_of(std::string_view pattern) {
  Shape shape;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned shift = 8 * static_cast<unsigned>(i);
    if (pattern[i] == 'd') {
      shape.text |= std::uint64_t{'0'} << shift;
      shape.fixed |= std::uint64_t{0xF0} << shift;
      shape.nudge |= std::uint64_t{0x06} << shift;
      shape.digits |= std::uint64_t{0xF0} << shift;
    } else {
      shape.text |= std::uint64_t{static_cast<unsigned char>(pattern[i])} << shift;
      shape.fixed |= std::uint64_t{0xFF} << shift;
    }
  }
  return shape;
}

constexpr Shape DATE = shape_of("dd/dd/dd");
constexpr Shape TIME = shape_of(" dd:dd:d");

// The bytes XOR the shape's text: the digits' values at their places, 0 elsewhere. Whether the
// bytes are of the shape.
bool values_of(const unsigned char* at, const Shape& shape, std::uint64_t& values) {
  values = word_at(at) ^ shape.text;
  // Once the fixed bits hold, each digit's value is at most 15, so the nudge carries nowhere else.
  return ((values & shape.fixed) | ((values + shape.nudge) & shape.digits)) == 0;
}

unsigned two_at(std::uint64_t values, unsigned byte) {
  return static_cast<unsigned>((values >> (8 * byte)) & 0xFF) * 10 +
         static_cast<unsigned>((values >> (8 * byte + 8)) & 0xFF);
}

// How many ASCII digits the eight bytes at `at` begin with (8: perhaps more).
std::size_t leading_digits(const unsigned char* at) {
  const std::uint64_t word = word_at(at);
  const std::uint64_t low = word & ~HIGH_BITS;
  // Per byte, without carries between bytes: the high bit of `above` is set past '9', that of
  // `from` from '0' on; a byte above 0x7F is no digit either.
  const std::uint64_t above = low + (0x7F - '9') * EACH;
  const std::uint64_t from = low + (0x80 - '0') * EACH;
  const std::uint64_t not_digit = (word | above | ~from) & HIGH_BITS;
  return not_digit == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(not_digit)) / 8;
}

bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }
bool is_ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Each level name with its closing bracket, as eight bytes would hold it; the letters' 0x20 bits
// are set on both sides, which lowers ASCII letters and makes no other byte a letter.
struct NameWithBracket {
  std::uint64_t text = 0;
  std::uint64_t lower = 0;  // 0x20 in the name's places
  std::uint64_t keep = 0;   // the name and its bracket
};

constexpr std::array<NameWithBracket, LOG_LEVEL_COUNT - 1> NAMES = [] {
  std::array<NameWithBracket, LOG_LEVEL_COUNT - 1> names{};
  for (std::size_t level = 0; level < names.size(); ++level) {
    const std::string_view name = LOG_LEVEL_NAMES[level];
    for (std::size_t i = 0; i < name.size(); ++i)
      names[level].text |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    names[level].text |= std::uint64_t{']'} << (8 * name.size());
    names[level].lower = 0x20 * EACH & first_bytes(name.size());
    names[level].keep = first_bytes(name.size() + 1);
  }
  return names;
}();

// The level of the bytes after a '[': one of the five names in any ASCII letter case followed by
// ']', else other. A byte beyond ASCII never lowers to a name's letter, so it cannot make one.
LogLevel level_after_bracket(const unsigned char* word, std::size_t size) {
  std::uint64_t bytes = 0;
  if (size >= 8) {
    bytes = word_at(word);
  } else {
    std::memcpy(&bytes, word, size);  // the rest stays 0, which is no ']'
  }
  unsigned level = static_cast<unsigned>(LogLevel::other);
  for (std::size_t i = 0; i < NAMES.size(); ++i)
    level = ((bytes | NAMES[i].lower) & NAMES[i].keep) == NAMES[i].text ? static_cast<unsigned>(i) : level;
  return static_cast<LogLevel>(level);
}

}  // namespace

bool HeaderReader::read(const char* line, std::size_t size, Header& out) {
  if (size == 0) return false;
  const auto first = static_cast<unsigned char>(line[0]);
  if (first < 0x80 && !is_digit(first)) return false;  // most continuation lines end here
  if (read_usual(reinterpret_cast<const unsigned char*>(line), size, out)) return true;
  const auto matched = match_header_line({line, size});
  if (!matched) return false;
  out.level = matched->level;
  out.seconds = header_datetime_seconds(matched->datetime).value_or(NO_TIME);
  return true;
}

bool HeaderReader::read_usual(const unsigned char* p, std::size_t size, Header& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  // "NN/NN/NN NN:NN:NN [", then the two numbers read eight bytes at a time.
  if (size < 19 + 8) return false;
  std::uint64_t date = 0, time = 0;
  if (!values_of(p, DATE, date) || !values_of(p + 8, TIME, time) || !is_digit(p[16]) || p[17] != ' ' || p[18] != '[')
    return false;
  const std::size_t process = leading_digits(p + 19);
  std::size_t at = 19 + process;  // at most 26
  if (process == 0 || process == 8 || at + 2 + 8 > size || p[at] != ']' || p[at + 1] != '(') return false;
  const std::size_t thread = leading_digits(p + at + 2);
  at += 2 + thread;
  if (thread == 0 || thread == 8 || p[at] != ')' || at + 1 >= size || p[at + 1] != ' ') return false;
  at += 2;
  // One space read; what follows decides the level, unless it may be more white space.
  LogLevel level = LogLevel::other;
  if (at < size) {
    if (is_ascii_space(p[at]) || p[at] >= 0x80) return false;
    if (p[at] == '[') level = level_after_bracket(p + at + 1, size - at - 1);
  }
  const unsigned hour = two_at(time, 1), minute = two_at(time, 4);
  const unsigned second = static_cast<unsigned>(time >> 56) * 10 + static_cast<unsigned>(p[16] - '0');
  const std::int64_t day = day_seconds(date, p);
  out.level = level;
  out.seconds =
      day != NO_TIME && hour <= 23 && minute <= 59 && second <= 59 ? day + hour * 3600 + minute * 60 + second : NO_TIME;
  return true;
}

std::int64_t HeaderReader::day_seconds(std::uint64_t date, const unsigned char* line) {
  if (date != day_key_) {
    // A new day, read the long way at midnight.
    char midnight[] = "NN/NN/NN 00:00:00";
    std::memcpy(midnight, line, 8);
    day_key_ = date;
    day_seconds_ = header_datetime_seconds({midnight, sizeof midnight - 1}).value_or(NO_TIME);
  }
  return day_seconds_;
}

}  // namespace sorrel
