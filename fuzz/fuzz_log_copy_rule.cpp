// The streamed recent-part copy against the copy rule applied to the whole file in memory: for any
// read size and held-line limit the merged bytes are the same. The rule: the file decoded (invalid
// UTF-8 dropped, every line break one LF), the first line whose start the header pattern matches
// (line feed still on) with a date-time at or after the cutoff or unreadable starts the copy; it and
// all after it are written with CR LF, then one CR LF. Input: two bytes of sizes, then the file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "logs/local_date_time.h"
#include "logs/log_copy.h"
#include "logs/log_line.h"
#include "logs/text_decoder.h"
#include "logs/user_datetime.h"

namespace {

constexpr std::size_t SIZES[] = {1, 2, 3, 5, 8, 17, 64, 1000, 4096, 65536, std::size_t{1} << 20};

std::string copy_by_rule(std::string_view bytes, const sorrel::LocalDateTime& cutoff) {
  std::string text;
  sorrel::StreamingTextDecoder decoder;
  decoder.decode(bytes, text);
  decoder.finish(text);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    const std::string_view line(text.data() + start, end - start);
    if (const auto header = sorrel::match_log_header(line)) {
      const auto when = sorrel::_parse_user_datetime(header->datetime);
      if (!when || *when >= cutoff) {
        std::string out;
        sorrel::append_with_crlf(std::string_view(text).substr(start), out);
        return out + "\r\n";
      }
    }
    start = end;
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const auto path = sorrel::fuzz::write_scratch_file("copy", bytes);
  const sorrel::LocalDateTime cutoff{2024, 3, 14, 9, 0, 0};
  sorrel::fuzz::StringSink streamed;
  const bool started = sorrel::copy_recent_part(path, cutoff, streamed, SIZES[data[0] % std::size(SIZES)],
                                                SIZES[data[1] % std::size(SIZES)]);
  const std::string expected = copy_by_rule(bytes, cutoff);
  if (started != !expected.empty() || streamed.written != expected) __builtin_trap();
  return 0;
}
