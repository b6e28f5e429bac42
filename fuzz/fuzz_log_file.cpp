// The product log's header pattern, the whole-file parser and the recent-part copy on any bytes, with
// small read blocks so that lines cross block edges; the copy with small and large blocks must agree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "logs/local_date_time.h"
#include "logs/log_copy.h"
#include "logs/log_line.h"
#include "logs/text_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The header pattern is only ever given decoded text, as the readers below give it.
  std::string text;
  sorrel::StreamingTextDecoder decoder;
  decoder.decode(bytes, text);
  decoder.finish(text);
  static_cast<void>(sorrel::match_log_header(text));
  static_cast<void>(sorrel::could_become_log_header(text));
  const auto path = sorrel::fuzz::write_scratch_file("log", bytes);
  static_cast<void>(sorrel::_parse_log_file(path, 7));
  static_cast<void>(sorrel::_parse_log_file(path));
  // Tiny reads and a tiny held-line limit send lines through the decoding way, large ones through
  // the plain-text scan: both must give the same bytes.
  const sorrel::LocalDateTime cutoff{2026, 12, 13, 10, 0, 0};
  sorrel::fuzz::StringSink small, large;
  try {
    const bool small_started = sorrel::copy_recent_part(path, cutoff, small, 5, 3);
    const bool large_started = sorrel::copy_recent_part(path, cutoff, large);
    if (small_started != large_started || small.written != large.written) __builtin_trap();
  } catch (const std::exception&) {
  }
  return 0;
}
