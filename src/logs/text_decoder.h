#pragma once

#include <string>
#include <string_view>

namespace sorrel {

// Turns the bytes of a log file, fed in blocks of any size, into UTF-8 text in which every line
// break (LF, CR LF or a lone CR) is one LF. Bytes that are not valid UTF-8 are dropped; a
// sequence or a CR LF pair split across two blocks is read as if the blocks were one.
class StreamingTextDecoder {
 public:
  // Appends the text of `bytes` to `out`.
  void decode(std::string_view bytes, std::string& out);
  // Ends the stream: an incomplete sequence left at the end is dropped.
  void finish(std::string& out);

 private:
  void decode_joined(std::string_view bytes, std::string& out, bool at_end);

  std::string incomplete_;  // the start of a UTF-8 sequence the last block cut off
  bool after_cr_ = false;   // an LF that comes next belongs to the CR already turned into LF
};

// `text` with every LF written as CR LF, appended to `out`.
void append_with_crlf(std::string_view text, std::string& out);

}  // namespace sorrel
