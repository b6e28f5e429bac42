// Date-times typed by the user: any text gives a date-time or none, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logs/user_datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(sorrel::_parse_user_datetime(text, false));
  static_cast<void>(sorrel::_parse_user_datetime(text, true));
  return 0;
}
