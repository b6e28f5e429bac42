/*
 * Parses small registry export texts with parse_reg_file and inspects the RegistryTree it fills.
 * parse puts the required header before a body, key walks down to one key, and decoded turns a
 * value into its type number and JSON data, so most checks compare short strings. Since the data
 * goes through decode_registry_data, these tests depend on that function as well as on the parser.
 * Errors are expected as std::runtime_error with the file name and line in the text.
 */
#include <gtest/gtest.h>

#include "diagnostics/registry_values.h"
#include "platform/simulated/reg_file.h"
#include "support/case_printing.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

// Each call fills a fresh tree, and parse errors pass through to the caller, which the error tests
// depend on.
RegistryTree parse(const std::string& body) {
  RegistryTree tree;
  parse_reg_file(kHeader + body, "test.reg", tree);
  return tree;
}

// The path starts below HKEY_LOCAL_MACHINE and leaves out the root's name. A missing key throws,
// so the test fails with the path in its message. The result points into the tree, which must
// outlive it.
const RegistryNode& key(const RegistryTree& tree, const std::string& path) {
  const RegistryNode* node = &tree.local_machine;
  for (const auto& part : split_registry_path(path)) {
    node = node->find_subkey(part);
    if (!node) throw std::runtime_error("no key " + path);
  }
  return *node;
}

// A dword of 1 comes back as "4 1". A missing value gives "<absent>", whereas a missing key throws
// from key.
std::string decoded(const RegistryTree& tree, const std::string& path, const std::string& value) {
  const RegistryValue* found = key(tree, path).find_value(value);
  if (!found) return "<absent>";
  return std::to_string(found->type) + " " + decode_registry_data(found->type, found->data).dump();
}

struct ValueCase {
  // One value line without its line end, which the test adds.
  const char* line;
  const char* expected;  // type number and decoded data
};
SORREL_PRINT_CASE_AS(ValueCase, ::testing::PrintToString(c.line))

class RegValueSyntax : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RegValueSyntax, ParsesEachKindOfData) {
  const auto tree = parse("[HKEY_LOCAL_MACHINE\\K]\r\n" + std::string(GetParam().line) + "\r\n");
  const auto& values = key(tree, "K").values;
  // The cases use different value names, including @ for the default value, so the test takes the
  // only entry by position. This assertion makes that index valid.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(std::to_string(values[0].type) + " " + decode_registry_data(values[0].type, values[0].data).dump(),
            GetParam().expected);
}

// The number in parentheses is hexadecimal, so hex(1F) is type 31. Integers are little-endian: 01
// followed by six zeros and 80 is 2^63 + 1, or 9223372036854775809, which also shows that the
// value is read as unsigned. Strings given as hex are UTF-16LE with their terminators, and empty
// binary data decodes to null.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegValueSyntax,
    ::testing::Values(ValueCase{R"("S"="plain text")", R"(1 "plain text")"},
                      ValueCase{R"("S"="C:\\Program Files\\Sorrel \"Q\"")", R"(1 "C:\\Program Files\\Sorrel \"Q\"")"},
                      ValueCase{R"("S"="")", R"(1 "")"}, ValueCase{"\"S\"=\"caf\xC3\xA9\"", "1 \"caf\xC3\xA9\""},
                      ValueCase{"\"D\"=dword:0000abcd", "4 43981"}, ValueCase{"\"D\"=dword:ffffffff", "4 4294967295"},
                      ValueCase{"\"Q\"=hex(b):01,00,00,00,00,00,00,80", "11 9223372036854775809"},
                      ValueCase{"\"E\"=hex(2):25,00,41,00,25,00,00,00", R"(2 "%A%")"},
                      ValueCase{"\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00", R"(7 ["a","b"])"},
                      ValueCase{"\"B\"=hex:00,41", R"(3 {"bytes":[0,65],"subtype":null})"},
                      ValueCase{"\"B\"=hex:", "3 null"},
                      ValueCase{"\"N\"=hex(0):ff", R"(0 {"bytes":[255],"subtype":null})"},
                      ValueCase{"\"X\"=hex(5):00,00,00,01", R"(5 {"bytes":[0,0,0,1],"subtype":null})"},
                      ValueCase{"\"X\"=hex(a):07", R"(10 {"bytes":[7],"subtype":null})"},
                      ValueCase{"\"X\"=HEX(1F):07", R"(31 {"bytes":[7],"subtype":null})"},
                      ValueCase{"@=\"default text\"", R"(1 "default text")"}));

// The three joined lines hold "ab", "c" and the closing empty string. The dword after them shows
// that normal line reading resumes once the data has ended.
TEST(RegFile, JoinsContinuationLinesAndSkipsComments) {
  const auto tree = parse(
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\K]\r\n"
      "\"M\"=hex(7):61,00,62,00,00,00,\\\r\n"
      "  63,00,00,00,\\\r\n"
      "  00,00\r\n"
      "  ; indented comment\r\n"
      "\"After\"=dword:00000001\r\n");
  EXPECT_EQ(decoded(tree, "K", "M"), R"(7 ["ab","c"])");
  EXPECT_EQ(decoded(tree, "K", "After"), "4 1");
}

TEST(RegFile, MakesParentsAndKeepsFirstCaseAndOrder) {
  const auto tree = parse(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\r\n"
      "\"Zeta\"=dword:1\r\n"
      "\"alpha\"=\"first\"\r\n"
      "[HKEY_LOCAL_MACHINE\\software\\VENDOR\\Other]\r\n"
      "[hkey_local_machine\\SOFTWARE\\vendor\\product]\r\n"
      "\"ALPHA\"=\"second\"\r\n"
      "\"Beta\"=dword:2\r\n"
      "[HKEY_USERS\\S-1-5-18\\Software]\r\n");
  const RegistryNode& vendor = key(tree, "SOFTWARE\\VENDOR");
  EXPECT_EQ(tree.local_machine.subkeys[0]->name, "SOFTWARE");
  // The fifth line of the text opens Product again in another case, so it must find the existing
  // key and not add a third one.
  ASSERT_EQ(vendor.subkeys.size(), 2u);
  EXPECT_EQ(vendor.subkeys[0]->name, "Product");
  EXPECT_EQ(vendor.subkeys[1]->name, "Other");
  const auto& values = vendor.subkeys[0]->values;
  // ALPHA replaces the data of alpha in place. Adding it as new would give four values, and moving
  // it to the end would break the order checked below.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].name, "Zeta");
  EXPECT_EQ(values[1].name, "alpha");  // first case kept, data of the later line
  EXPECT_EQ(decoded(tree, "software\\vendor\\product", "Alpha"), R"(1 "second")");
  EXPECT_EQ(values[2].name, "Beta");
  ASSERT_EQ(tree.users.subkeys.size(), 1u);
  EXPECT_EQ(tree.users.subkeys[0]->name, "S-1-5-18");
}

// Hostile sizes: a key with tens of thousands of values (names looked up per line) and a key
// path hundreds of thousands of levels deep (the tree torn down at the end of the test).
TEST(RegFile, CopesWithHugeKeysAndDeepTrees) {
  // Comparing every new name with all earlier ones would take about 800 million comparisons for
  // this many values.
  constexpr int value_count = 40000;
  std::string many = "[HKEY_LOCAL_MACHINE\\Wide]\r\n";
  for (int i = 0; i < value_count; ++i)
    many += "\"V" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\r\n";
  // Repeats a name in another case after all the others. Entry 17 held the dword 7 and must become
  // a string without changing the count or its position.
  many += "\"v17\"=\"again\"\r\n";
  {
    const auto tree = parse(many);
    const auto& values = key(tree, "wide").values;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(value_count));
    EXPECT_EQ(values[value_count - 1].name, "V39999");
    EXPECT_EQ(values[17].name, "V17");
    EXPECT_EQ(decoded(tree, "Wide", "V17"), R"(1 "again")");
  }

  constexpr int depth = 200000;
  std::string path = "HKEY_LOCAL_MACHINE";
  // Each level adds two characters, the backslash and the k.
  path.reserve(path.size() + depth * 2);
  for (int i = 0; i < depth; ++i) path += "\\k";
  {
    const auto tree = parse("[" + path + "]\r\n\"Deep\"=dword:1\r\n");
    // The descent is a plain loop, so the test itself needs no stack per level. When this block
    // ends the tree is destroyed, and nested destructor calls would need stack space for all
    // 200,000 levels.
    const RegistryNode* node = &tree.local_machine;
    int levels = 0;
    while (!node->subkeys.empty()) {
      node = node->subkeys.front().get();
      ++levels;
    }
    EXPECT_EQ(levels, depth);
    ASSERT_NE(node->find_value("deep"), nullptr);
  }
}

// Adding a zero byte after each character gives correct UTF-16LE only for ASCII input. FF FE is
// the byte order mark.
std::string utf16le_with_bom(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

TEST(RegFile, ReadsEveryEncoding) {
  const std::string body = "[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=\"x\"\r\n";
  // The same text comes without a mark, with the UTF-8 mark and as UTF-16LE. A mark must be
  // handled before the header line is compared, or the header would not match.
  for (const std::string& bytes : {kHeader + body, "\xEF\xBB\xBF" + kHeader + body, utf16le_with_bom(kHeader + body)}) {
    RegistryTree tree;
    parse_reg_file(bytes, "test.reg", tree);
    EXPECT_EQ(decoded(tree, "K", "V"), R"(1 "x")");
  }
}

struct BadCase {
  const char* body;
  // Only a part of the message has to match; on a mismatch the test prints all of it.
  const char* message_part;
};
SORREL_PRINT_CASE_AS(BadCase, ::testing::PrintToString(c.body))

class RegFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(RegFileErrors, NameTheFileAndLine) {
  try {
    parse(GetParam().body);
    // FAIL records the failure and returns from the test, so the handler below sees only what
    // parse throws.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bad, RegFileErrors,
    ::testing::Values(BadCase{"\"V\"=\"x\"\r\n", "test.reg line 3: a value before the first key"},
                      BadCase{"[HKEY_CURRENT_USER\\K]\r\n", "unknown root key \"HKEY_CURRENT_USER\""},
                      BadCase{"[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=dword:123456789\r\n", "line 4: bad dword"},
                      BadCase{"[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=hex:0g\r\n", "bad hex byte"},
                      BadCase{"[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=\"open\r\n", "no closing quote"},
                      BadCase{"[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=sz:x\r\n", "unknown value data"}));

TEST(RegFile, RequiresTheHeaderLine) {
  RegistryTree tree;
  // REGEDIT4 opens the older export format, which is refused at the first line.
  EXPECT_THROW(parse_reg_file("REGEDIT4\r\n", "old.reg", tree), std::runtime_error);
}

}  // namespace
}  // namespace sorrel::platform
