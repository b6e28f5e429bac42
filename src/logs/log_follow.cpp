#include "logs/log_follow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/utf8_path.h"

namespace sorrel {
namespace {

// Bytes before the read point compared with the index's text to tell a replaced file.
constexpr std::size_t FINGERPRINT = 64;

// The end of the last whole line in `bytes`: after its LF, or after a CR that is not the last
// byte (which may be the first half of a CR LF).
std::size_t whole_lines_end(std::string_view bytes) {
  for (std::size_t at = bytes.size(); at-- > 0;) {
    if (bytes[at] == '\n') return at + 1;
    if (bytes[at] == '\r' && at + 1 < bytes.size()) return at + 1;
  }
  return 0;
}

}  // namespace

FollowStep follow_step(const std::string& path, const std::shared_ptr<const LogIndex>& index, std::size_t max_bytes) {
  FollowStep step;
  const auto file = path_from_utf8(path);
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(file, error);
  if (error) {
    step.kind = std::filesystem::exists(file, error) ? FollowStep::Kind::unchanged : FollowStep::Kind::missing;
    return step;
  }
  const std::uint64_t read_to = index->source_bytes();
  if (size < read_to) {
    step.kind = FollowStep::Kind::restart;
    return step;
  }

  const std::string_view text = index->text();
  const std::size_t check = std::min<std::size_t>({FINGERPRINT, text.size(), static_cast<std::size_t>(read_to)});
  const std::size_t fresh = static_cast<std::size_t>(std::min<std::uint64_t>(size - read_to, max_bytes));
  std::ifstream in(file, std::ios::binary);
  if (!in) return step;  // opened again at the next look
  std::string bytes(check + fresh, '\0');
  in.seekg(static_cast<std::streamoff>(read_to - check));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  step.bytes_read = bytes.size();
  // Only a window of plain ASCII must match byte for byte: elsewhere the load may have dropped
  // bytes that are no UTF-8.
  const std::string_view window = std::string_view(bytes).substr(0, std::min(check, bytes.size()));
  const bool ascii =
      std::all_of(window.begin(), window.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (bytes.size() < check || (ascii && window != text.substr(text.size() - check))) {
    step.kind = FollowStep::Kind::restart;
    return step;
  }
  const std::string_view appended = std::string_view(bytes).substr(check);
  if (appended.empty()) return step;
  const std::size_t whole = whole_lines_end(appended);
  if (whole == 0) return step;
  step.kind = FollowStep::Kind::grown;
  step.first_new_line = index->line_count();
  step.index = index->appended(appended.substr(0, whole));
  return step;
}

}  // namespace sorrel
