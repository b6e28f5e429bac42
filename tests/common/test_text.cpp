/*
 * Checks the ASCII text helpers and the conversion between UTF-8 strings and paths, each against
 * literal input and expected bytes. Non-ASCII characters are spelled as byte escapes, so the tests
 * do not depend on the source file's encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "common/utf8_path.h"

namespace sorrel {
namespace {

TEST(NormalizeLineEnds, EveryBreakBecomesOneLineFeed) {
  // CR LF counts as one break but LF CR as two, so "a\r\r\nb" gives two line feeds: one for the
  // lone CR, one for the pair.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},           {"a\r\nb", "a\nb"},     {"a\rb", "a\nb"},
      {"a\nb", "a\nb"},   {"a\r\r\nb", "a\n\nb"}, {"a\n\rb", "a\n\nb"},
      {"end\r", "end\n"}, {"\r\n\r\n", "\n\n"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(normalize_line_ends(text), expected) << text;
}

TEST(Trim, RemovesAsciiSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // a no-break space is not ASCII space
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(to_lower_ascii("HKLM\\Software\\\xC3\x9C"), "hklm\\software\\\xC3\x9C");
  EXPECT_TRUE(iequals_ascii("SorrelCP", "sorrelcp"));
  EXPECT_FALSE(iequals_ascii("SorrelCP", "sorrelcp "));
  EXPECT_FALSE(iequals_ascii("\xC3\x9C", "\xC3\xBC"));  // Ü and ü differ outside ASCII
}

TEST(Utf8Path, NonAsciiNamesSurviveTheRoundTrip) {
  const std::string name = "Z\xC3\xBCrich/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x98\x80.log";
  EXPECT_EQ(utf8_from_path(path_from_utf8(name)), name);
  EXPECT_EQ(utf8_from_path(path_from_utf8(name).filename()), "\xF0\x9F\x98\x80.log");
}

}  // namespace
}  // namespace sorrel
