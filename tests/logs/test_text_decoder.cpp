/*
 * Feeds byte strings with mixed line ends and malformed UTF-8 through a StreamingTextDecoder and
 * compares the text that comes out. decode_in_blocks cuts the input into pieces, passes them to
 * decode in order with one shared output string, and ends with finish. A separate test goes the
 * other way and turns line feeds into CR LF.
 */
#include <gtest/gtest.h>

#include "logs/text_decoder.h"

namespace sorrel {
namespace {

std::string decode_in_blocks(std::string_view bytes, std::size_t block) {
  StreamingTextDecoder decoder;
  std::string out;
  for (std::size_t pos = 0; pos < bytes.size(); pos += block) decoder.decode(bytes.substr(pos, block), out);
  decoder.finish(out);
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
};

TEST(StreamingTextDecoder, GivesTheSameTextWhereverTheBlocksAreCut) {
  // Some literals are split in two because a hex escape takes in the hex digits that follow it:
  // \xBF and b in one literal would be read as a single escape.
  const std::vector<DecodeCase> cases = {
      {"line ends", "a\r\nb\nc\rd\r\r\ne", "a\nb\nc\nd\n\ne"},
      {"CR at the very end", "a\r", "a\n"},
      {"CR, bad byte, LF is one break", "a\r\xFF\nb", "a\nb"},
      {"valid multi-byte", "\xEF\xBB\xBFZ\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xEF\xBB\xBFZ\xC3\xBCrich \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"stray continuation bytes",
       "a\x80\xBF"
       "b",
       "ab"},
      {"truncated sequence then ASCII",
       "a\xE2\x82"
       "b",
       "ab"},
      {"truncated sequence at the end", "a\xF0\x9F\x98", "a"},
      {"overlong and surrogate", "\xC0\xAF\xED\xA0\x80x", "x"},
      {"lead byte then valid sequence", "\xE2\xC3\xBC", "\xC3\xBC"},
      {"bytes F8 and above", "\xF8\xFF\xFE.", "."},
  };
  for (const auto& c : cases) {
    // Block size 1 cuts inside each multi-byte sequence and between CR and LF; the largest size
    // passes the input whole.
    for (std::size_t block = 1; block <= c.bytes.size(); ++block) {
      EXPECT_EQ(decode_in_blocks(c.bytes, block), c.text) << c.name << ", block size " << block;
    }
  }
}

TEST(StreamingTextDecoder, CrLfSplitAcrossTwoReadsIsOneBreak) {
  StreamingTextDecoder decoder;
  std::string out;
  decoder.decode("one\r", out);
  decoder.decode("\ntwo", out);
  decoder.finish(out);
  EXPECT_EQ(out, "one\ntwo");
}

TEST(AppendWithCrlf, WritesEveryLineFeedAsCrLf) {
  std::string out = "x";
  // The output starts as x to show that the text is appended, not assigned.
  append_with_crlf("a\n\nb", out);
  EXPECT_EQ(out, "xa\r\n\r\nb");
}

}  // namespace
}  // namespace sorrel
