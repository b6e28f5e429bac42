/*
 * Pins down how UTF-8 sequences are measured, decoded and encoded, and how conversion to and from
 * UTF-16 treats bad input. utf8_sequence_length gives 0 both for an invalid sequence and for one
 * cut short, and its truncated flag tells the two apart. In the cases here the converters put
 * U+FFFD in place of what they cannot decode, except for an odd last byte of UTF-16, which is
 * dropped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/text.h"
#include "common/utf8.h"

namespace sorrel {
namespace {

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::size_t length;
  // True where the bytes so far could still begin a valid sequence: E2 alone qualifies, while E0
  // 80 does not, since E0 needs A0 to BF next.
  bool truncated;
};

TEST(Utf8SequenceLength, AcceptsOnlyShortestFormsOfScalarValues) {
  const std::vector<SequenceCase> cases = {
      {"ASCII", "A", 1, false},
      {"two bytes", "\xC3\xBC", 2, false},
      {"three bytes", "\xE2\x82\xAC", 3, false},
      {"four bytes", "\xF0\x9F\x98\x80", 4, false},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4, false},
      {"only the first sequence counts", "\xC3\xBC\xC3\xBC", 2, false},
      {"overlong two bytes", "\xC0\x80", 0, false},
      {"overlong two bytes, C1", "\xC1\xBF", 0, false},
      {"overlong three bytes", "\xE0\x80\x80", 0, false},
      {"overlong four bytes", "\xF0\x80\x80\x80", 0, false},
      {"surrogate", "\xED\xA0\x80", 0, false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, false},
      {"lead byte F5", "\xF5\x80\x80\x80", 0, false},
      {"stray continuation byte", "\x80", 0, false},
      {"continuation missing", "\xE2\x41\x41", 0, false},
      {"cut after the lead", "\xE2", 0, true},
      {"cut after two of four", "\xF0\x9F", 0, true},
      {"bad second byte before the cut", "\xE0\x80", 0, false},
  };
  for (const SequenceCase& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
    // Starts as the opposite of the expected value, so a function that leaves the flag unset fails
    // the case.
    bool truncated = !c.truncated;
    EXPECT_EQ(utf8_sequence_length(p, p + c.bytes.size(), truncated), c.length) << c.name;
    EXPECT_EQ(truncated, c.truncated) << c.name;
  }
}

TEST(Utf8SequenceLength, EncodingAndDecodingAgreeAcrossEveryLengthBoundary) {
  // Takes both sides of each change of length, 7F/80, 7FF/800 and FFFF/10000, plus D7FF and E000,
  // the neighbours of the surrogate range.
  for (const char32_t code_point :
       {0x0U, 0x7FU, 0x80U, 0x7FFU, 0x800U, 0xD7FFU, 0xE000U, 0xFFFDU, 0xFFFFU, 0x10000U, 0x1F600U, 0x10FFFFU}) {
    std::string bytes;
    append_utf8(bytes, code_point);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool truncated = true;
    const std::size_t length = utf8_sequence_length(p, p + bytes.size(), truncated);
    // Stops the test on a wrong length, because the decoder below is told to read that many bytes.
    ASSERT_EQ(length, bytes.size()) << std::hex << static_cast<std::uint32_t>(code_point);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(utf8_code_point(p, length), code_point) << std::hex << static_cast<std::uint32_t>(code_point);
  }
}

struct Utf16Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

TEST(Utf8ToUtf16, ReplacesEachInvalidByteAndPairsAstralCharacters) {
  const std::vector<Utf16Case> cases = {
      {"empty", "", u""},
      {"ASCII and umlaut", "Z\xC3\xBCrich", u"Z\u00FCrich"},
      {"astral character", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"one stray byte", "a\xFFz", u"a\uFFFDz"},
      {"overlong form, byte by byte", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"surrogate written in UTF-8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"cut at the end", "x\xE2\x82", u"x\uFFFD\uFFFD"},
  };
  for (const Utf16Case& c : cases) EXPECT_EQ(utf8_to_utf16(c.utf8), c.utf16) << c.name;
}

TEST(Utf16leToUtf8, ReplacesUnpairedSurrogatesAndIgnoresAnOddLastByte) {
  const auto decode = [](const std::vector<std::uint8_t>& bytes) {
    return utf16le_to_utf8(bytes.data(), bytes.size());
  };
  EXPECT_EQ(decode({'A', 0, 0xFC, 0}), "A\xC3\xBC");
  // Units are low byte first: 3D D8 00 DE reads as D83D DE00, which is 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600.
  EXPECT_EQ(decode({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80");  // a surrogate pair
  EXPECT_EQ(decode({0x3D, 0xD8, 'x', 0}), "\xEF\xBF\xBDx");         // high surrogate alone
  EXPECT_EQ(decode({0x00, 0xDE, 'x', 0}), "\xEF\xBF\xBDx");         // low surrogate first
  EXPECT_EQ(decode({0x3D, 0xD8}), "\xEF\xBF\xBD");                  // high surrogate at the end
  EXPECT_EQ(decode({'A', 0, 'B'}), "A");                            // half a code unit
}

}  // namespace
}  // namespace sorrel
