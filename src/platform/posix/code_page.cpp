#include "platform/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "common/utf8.h"

namespace sorrel::platform {
namespace {

std::string iconv_name(unsigned code_page) {
  switch (code_page) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 28605: return "ISO-8859-15";
    case 20866: return "KOI8-R";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: return "CP" + std::to_string(code_page);
  }
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Input bytes that one character the code page cannot hold takes: its whole UTF-8 sequence, all
// that is left of a sequence the input cuts short, or one byte that is not valid UTF-8.
std::size_t utf8_character_size(const char* at, std::size_t left) {
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  bool truncated = false;
  const std::size_t length = utf8_sequence_length(p, p + left, truncated);
  if (truncated) return left;
  return length == 0 ? 1 : length;
}

// Converts all of `input`; on a byte sequence that cannot be converted, `skip` says how many
// input bytes to pass over and `replacement` is written instead.
template <typename Skip>
std::string convert(std::string_view input, unsigned code_page, bool to_utf8, Skip skip, std::string_view replacement) {
  const std::string other = iconv_name(code_page);
  Converter converter(to_utf8 ? "UTF-8" : other, to_utf8 ? other : "UTF-8");
  if (!converter.valid()) throw std::invalid_argument("code page " + std::to_string(code_page) + " is not supported");

  std::string output;
  char buffer[4096];
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  while (true) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(converter.get(), in_left ? &in : nullptr, &in_left, &out, &out_left);
    output.append(buffer, static_cast<std::size_t>(out - buffer));
    if (result != static_cast<std::size_t>(-1)) {
      if (in_left == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off at the end: replace and go on.
    const std::size_t count = std::min(in_left, skip(in, in_left));
    in += count;
    in_left -= count;
    output.append(replacement);
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    if (in_left == 0) break;
  }
  return output;
}

// iconv's UTF-8 to UTF-8 lets sequences past U+10FFFF through; the one decoder decides instead,
// with the same replacements as for the other code pages.
std::string pass_valid_utf8(std::string_view text, bool decoding) {
  std::string output;
  output.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + at);
    bool truncated = false;
    const std::size_t length = utf8_sequence_length(p, p + (text.size() - at), truncated);
    if (length != 0) {
      output.append(text.data() + at, length);
      at += length;
    } else {
      output.append(decoding ? "\xEF\xBF\xBD" : "?");
      at += decoding ? 1 : utf8_character_size(text.data() + at, text.size() - at);
    }
  }
  return output;
}

}  // namespace

bool is_supported_code_page(unsigned code_page) {
  const std::string name = iconv_name(code_page);
  Converter converter("UTF-8", name);
  return converter.valid();
}

std::string decode_code_page(std::string_view bytes, unsigned code_page) {
  if (code_page == 65001) return pass_valid_utf8(bytes, true);
  return convert(
      bytes, code_page, true, [](const char*, std::size_t) { return std::size_t{1}; }, "\xEF\xBF\xBD");
}

std::string encode_code_page(std::string_view utf8, unsigned code_page) {
  if (code_page == 65001) return pass_valid_utf8(utf8, false);
  return convert(utf8, code_page, false, utf8_character_size, "?");
}

}  // namespace sorrel::platform
