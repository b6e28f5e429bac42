// The code-page decoders on any bytes: the output is valid UTF-8, and for single-byte code pages
// that define every byte, encoding the text again gives the bytes back. Input: one byte picks the
// code page, the rest is the console output.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace {

constexpr unsigned CODE_PAGES[] = {1252, 437, 850, 866, 1251, 28591, 20127, 932, 936, 949, 950, 54936, 65001, 1200};

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

bool defines_every_byte(unsigned code_page) { return code_page == 437 || code_page == 850 || code_page == 28591; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned code_page = CODE_PAGES[data[0] % std::size(CODE_PAGES)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string text = sorrel::platform::decode_code_page(bytes, code_page);
  if (!is_valid_utf8(text)) __builtin_trap();
  const std::string again = sorrel::platform::encode_code_page(text, code_page);
  if (defines_every_byte(code_page) && again != bytes) __builtin_trap();
  // UTF-8 input of any kind through the encoder (the stand-in tools write their answers this way).
  static_cast<void>(sorrel::platform::encode_code_page(bytes, code_page));
  return 0;
}
