#include "logs/text_decoder.h"

#include "common/utf8.h"

namespace sorrel {
namespace {

// Length of the valid sequence at the start of `bytes`; 0 when it is invalid; -1 when
// `bytes` ends before the sequence does and what is there could still become valid.
int sequence_length(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  bool truncated = false;
  const std::size_t length = utf8_sequence_length(p, p + bytes.size(), truncated);
  return truncated ? -1 : static_cast<int>(length);
}

}  // namespace

void StreamingTextDecoder::decode(std::string_view bytes, std::string& out) {
  if (incomplete_.empty()) {
    decode_joined(bytes, out, false);
    return;
  }
  // Only the few bytes that complete the cut sequence need joining with the held start.
  std::string joined = std::move(incomplete_);
  incomplete_.clear();
  const std::size_t borrowed = bytes.size() < 4 ? bytes.size() : 4;
  joined.append(bytes.substr(0, borrowed));
  const std::size_t held = joined.size() - borrowed;
  // Decode the joined head byte by byte until the decoder stands past the held bytes.
  std::size_t pos = 0;
  std::string piece;
  while (pos < held) {
    const int length = sequence_length(std::string_view(joined).substr(pos));
    if (length == -1) {
      // Still incomplete: the whole block was too short to finish it.
      incomplete_ = joined.substr(pos);
      return;
    }
    if (length == 0) {
      ++pos;
      continue;
    }
    decode_joined(std::string_view(joined).substr(pos, static_cast<std::size_t>(length)), out, false);
    pos += static_cast<std::size_t>(length);
  }
  decode_joined(bytes.substr(pos - held), out, false);
}

void StreamingTextDecoder::finish(std::string& out) {
  std::string rest = std::move(incomplete_);
  incomplete_.clear();
  decode_joined(rest, out, true);
}

void StreamingTextDecoder::decode_joined(std::string_view bytes, std::string& out, bool at_end) {
  out.reserve(out.size() + bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[pos]);
    if (byte >= 0x80) {
      const int length = sequence_length(bytes.substr(pos));
      if (length == -1 && !at_end) {
        incomplete_.assign(bytes.substr(pos));
        return;
      }
      if (length <= 0) {
        ++pos;  // dropped; a CR before it still pairs with an LF after it
        continue;
      }
      out.append(bytes.substr(pos, static_cast<std::size_t>(length)));
      pos += static_cast<std::size_t>(length);
      after_cr_ = false;
      continue;
    }
    if (byte == '\n' && after_cr_) {
      after_cr_ = false;
      ++pos;
      continue;
    }
    after_cr_ = byte == '\r';
    if (after_cr_) {
      out.push_back('\n');
      ++pos;
      continue;
    }
    // Plain ASCII run up to the next CR or non-ASCII byte, appended at once.
    std::size_t end = pos + 1;
    while (end < bytes.size()) {
      const unsigned char next = static_cast<unsigned char>(bytes[end]);
      if (next >= 0x80 || next == '\r') break;
      ++end;
    }
    out.append(bytes.substr(pos, end - pos));
    pos = end;
  }
}

void append_with_crlf(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size() + text.size() / 32);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) {
      out.append(text.substr(pos));
      return;
    }
    out.append(text.substr(pos, lf - pos));
    out.append("\r\n");
    pos = lf + 1;
  }
}

}  // namespace sorrel
