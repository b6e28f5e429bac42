#include "logs/text_decoder.h"

#include <cstdint>

namespace sorrel {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid sequence at the start of `bytes`; 0 when it is invalid; -1 when
// `bytes` ends before the sequence does and what is there could still become valid.
int sequence_length(std::string_view bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  int length = 0;
  std::uint32_t code = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1FU;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0FU;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07U;
    minimum = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= bytes.size()) return -1;
    if (!is_continuation(at(i))) return 0;
    code = (code << 6) | (at(i) & 0x3FU);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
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
