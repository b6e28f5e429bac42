/*
 * Checks how values turn into display text, and how the values arrive from command output and from
 * raw registry data. Lists and bytes follow the quoting of Python's repr, top-level text stays as
 * it is, and records become compact JSON. Display has to cope with any nesting, whereas read_json
 * refuses text nested beyond MAX_JSON_DEPTH. The registry tests pass decoded data on through
 * display_form, so a failure there can come from either step.
 */
#include <gtest/gtest.h>

#include "diagnostics/command_output.h"
#include "diagnostics/display_form.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

// Wrapping the bytes as binary matters: a plain list of the same numbers would be an array and
// show as [0, 65] instead of b'\x00A'.
Value bytes(std::initializer_list<std::uint8_t> data) { return Value::binary(Value::binary_t::container_type(data)); }

struct DisplayCase {
  const char* name;
  Value value;
  std::string shown;
};

TEST(DisplayForm, ShowsEachKindOfValue) {
  // Quotes are single unless the content has a single quote and no double one. So it's is shown
  // inside double quotes, while content with both kinds keeps single quotes and escapes the inner
  // single one. In bytes, printable ASCII shows as itself and the rest as an escape, for example
  // 0x7F as \x7f; non-ASCII letters in text are kept.
  const std::vector<DisplayCase> cases = {
      {"text unchanged", "C:\\Program Files\\x 'y'", "C:\\Program Files\\x 'y'"},
      {"signed", -5, "-5"},
      {"dword all ones", Value(std::uint64_t{4294967295U}), "4294967295"},
      {"qword all ones", Value(std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
      {"true", true, "True"},
      {"false", false, "False"},
      {"null", nullptr, "None"},
      {"empty list", Value::array(), "[]"},
      {"two strings", Value::array({"a", "b"}), "['a', 'b']"},
      {"single quote inside", Value::array({"it's"}), "[\"it's\"]"},
      {"both quotes", Value::array({"it's \"x\""}), "['it\\'s \"x\"']"},
      {"escapes", Value::array({"a\\b\tc\nd\re\x01"}), "['a\\\\b\\tc\\nd\\re\\x01']"},
      {"non-ascii kept", Value::array({"Zürich"}), "['Zürich']"},
      {"bytes nul and A", bytes({0x00, 0x41}), "b'\\x00A'"},
      {"bytes quote", bytes({'\''}), "b\"'\""},
      {"bytes both quotes", bytes({'\'', '"'}), "b'\\'\"'"},
      {"bytes escapes", bytes({'\\', '\t', '\n', '\r', 0x7F, 0xFF}), "b'\\\\\\t\\n\\r\\x7f\\xff'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_form(c.value), c.shown) << c.name;
  }
}

// An empty list inside depth - 1 others: 3 gives [[[]]]. The text is both valid JSON and its own
// display form, so it can serve as input and as expectation.
std::string nested_lists(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The fallback stands in for an absent field or for a value that is not a record. A field that is
// present but null shows as None, not as the fallback. The bytes 52, 46, 50 are the ASCII codes of
// 4.2.
TEST(DisplayForm, FieldOrFallback) {
  const Value record = {{"bytes", bytes({52, 46, 50})}, {"list", Value::array({"4.2.1", "beta"})}, {"none", nullptr}};
  EXPECT_EQ(display_or(record, "bytes", "N/A"), "b'4.2'");
  EXPECT_EQ(display_or(record, "list", "N/A"), "['4.2.1', 'beta']");
  EXPECT_EQ(display_or(record, "none", "N/A"), "None");
  EXPECT_EQ(display_or(record, "absent", "N/A"), "N/A");
  EXPECT_EQ(display_or(Value::array({1}), "absent", "Unknown"), "Unknown");
  EXPECT_EQ(display_or(nullptr, "absent", ""), "");
}

// Far deeper than any call stack holds: the form is written without recursion.
TEST(DisplayForm, ListsNestedBeyondAnyStackStillShow) {
  constexpr std::size_t depth = 200000;
  Value value = Value::array({"x"});
  // Starts at 1 because the innermost list is already one level. The value is moved at each step,
  // since copying would duplicate everything nested so far on each of the 199999 passes.
  for (std::size_t i = 1; i < depth; ++i) {
    Value outer = Value::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  EXPECT_EQ(display_form(value), std::string(depth, '[') + "'x'" + std::string(depth, ']'));
}

// A record has no display kind of its own: it shows as its compact JSON text, however deep it
// nests and whatever bytes its texts hold.
TEST(DisplayForm, RecordsShowAsJsonTextAtAnyDepth) {
  const Value record = {{"a", 1}, {"b", Value::array({"x", nullptr, Value::object()})}, {"c", Value::array()}};
  EXPECT_EQ(display_form(record), R"({"a":1,"b":["x",null,{}],"c":[]})");
  EXPECT_EQ(display_form(Value::array({record})), R"([{"a":1,"b":["x",null,{}],"c":[]}])");
  // The byte E9 alone is not valid UTF-8. It is expected as EF BF BD, the replacement character
  // U+FFFD, instead of making the conversion fail.
  EXPECT_EQ(display_form(Value{{"bad", "caf\xE9"}}), "{\"bad\":\"caf\xEF\xBF\xBD\"}");

  constexpr std::size_t depth = 200000;
  Value value = Value::object();
  for (std::size_t i = 1; i < depth; ++i) {
    Value outer = Value::object();
    outer["k"] = std::move(value);
    value = std::move(outer);
  }
  std::string expected;
  // The innermost {} is the first level, so depth - 1 openings precede it and as many closing
  // braces follow.
  for (std::size_t i = 1; i < depth; ++i) expected += R"({"k":)";
  expected += "{}" + std::string(depth - 1, '}');
  EXPECT_EQ(display_form(value), expected);
}

TEST(CommandOutput, JsonNestedDeeperThanTheLimitIsNotJson) {
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  // The record case opens 255 levels around a final {}, which makes 256. The text case holds 1000
  // brackets and an escaped quote inside one string, so the depth count has to follow quotes and
  // escapes to see a single level.
  const std::vector<Case> cases = {
      {"lists at the limit", nested_lists(MAX_JSON_DEPTH), true},
      {"records at the limit",
       [] {
         std::string text;
         for (std::size_t i = 1; i < MAX_JSON_DEPTH; ++i) text += "{\"a\":";
         return text + "{}" + std::string(MAX_JSON_DEPTH - 1, '}');
       }(),
       true},
      {"brackets inside texts do not count", "[\"" + std::string(1000, '[') + "\\\"[\"]", true},
      {"one level more", nested_lists(MAX_JSON_DEPTH + 1), false},
      {"a hundred thousand levels", nested_lists(100000), false},
      {"unclosed and deep", std::string(100000, '['), false},
  };
  for (const Case& c : cases) {
    const JsonReading reading = read_json(c.text);
    EXPECT_EQ(reading.ok(), c.read) << c.name << ": " << reading.error;
    // A refused text leaves a null value beside the error, not a partly read one.
    if (!c.read) {
      EXPECT_TRUE(reading.value.is_null()) << c.name;
    }
  }
  // The deepest accepted answer still reaches its display form.
  EXPECT_EQ(display_form(read_json(nested_lists(MAX_JSON_DEPTH)).value), nested_lists(MAX_JSON_DEPTH));
  // The message spells out the number, so changing MAX_JSON_DEPTH means changing this text as
  // well.
  EXPECT_EQ(read_json(nested_lists(MAX_JSON_DEPTH + 1)).error, "JSON nested deeper than 256 levels");
}

TEST(RegistryData, ArrivesInTheKindOfItsType) {
  // Little-endian UTF-16: a and b each end with a zero unit, and one more zero unit ends the list.
  // It must give two texts without an empty third.
  const std::vector<std::uint8_t> multi = {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0};
  EXPECT_EQ(display_form(decode_registry_data(7, multi)), "['a', 'b']");
  EXPECT_EQ(display_form(decode_registry_data(7, {})), "[]");
  EXPECT_EQ(display_form(decode_registry_data(4, {0xFF, 0xFF, 0xFF, 0xFF})), "4294967295");
  // Empty data depends on the type: 0 here, an empty list for type 7 and None for type 3.
  EXPECT_EQ(display_form(decode_registry_data(4, {})), "0");
  // The lowest byte comes first, so this is 2^63 + 1, which fits an unsigned 64-bit number but not
  // a signed one.
  EXPECT_EQ(display_form(decode_registry_data(11, {1, 0, 0, 0, 0, 0, 0, 0x80})), "9223372036854775809");
  EXPECT_EQ(display_form(decode_registry_data(3, {})), "None");
  EXPECT_EQ(display_form(decode_registry_data(3, {0x00, 0x41})), "b'\\x00A'");
  // A type number without a decoding of its own keeps its raw bytes.
  EXPECT_EQ(display_form(decode_registry_data(99, {0x01})), "b'\\x01'");
  // Text stops at the first NUL.
  EXPECT_EQ(display_form(decode_registry_data(1, {'h', 0, 'i', 0, 0, 0, 'x', 0})), "hi");
  // The variable reference stays unexpanded, and text lacking a terminating NUL is taken whole.
  EXPECT_EQ(display_form(decode_registry_data(2, {'%', 0, 'P', 0, '%', 0})), "%P%");
}

// A number without a name is shown inside Unknown(...), so the type can still be told from the
// report.
TEST(RegistryData, TypeNames) {
  EXPECT_EQ(get_reg_type_name(11), "REG_QWORD");
  EXPECT_EQ(get_reg_type_name(8), "Unknown(8)");
  EXPECT_EQ(get_reg_type_name(99), "Unknown(99)");
  EXPECT_EQ(get_reg_type_name(0), "REG_NONE");
  EXPECT_EQ(get_reg_type_name(5), "REG_DWORD_BIG_ENDIAN");
}

}  // namespace
}  // namespace sorrel
