#include <gtest/gtest.h>

#include "diagnostics/display_form.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

Value bytes(std::initializer_list<std::uint8_t> data) { return Value::binary(Value::binary_t::container_type(data)); }

struct DisplayCase {
  const char* name;
  Value value;
  std::string shown;
};

TEST(DisplayForm, ShowsEachKindOfValue) {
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

TEST(RegistryData, ArrivesInTheKindOfItsType) {
  const std::vector<std::uint8_t> multi = {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0};
  EXPECT_EQ(display_form(decode_registry_data(7, multi)), "['a', 'b']");
  EXPECT_EQ(display_form(decode_registry_data(7, {})), "[]");
  EXPECT_EQ(display_form(decode_registry_data(4, {0xFF, 0xFF, 0xFF, 0xFF})), "4294967295");
  EXPECT_EQ(display_form(decode_registry_data(4, {})), "0");
  EXPECT_EQ(display_form(decode_registry_data(11, {1, 0, 0, 0, 0, 0, 0, 0x80})), "9223372036854775809");
  EXPECT_EQ(display_form(decode_registry_data(3, {})), "None");
  EXPECT_EQ(display_form(decode_registry_data(3, {0x00, 0x41})), "b'\\x00A'");
  EXPECT_EQ(display_form(decode_registry_data(99, {0x01})), "b'\\x01'");
  // Text stops at the first NUL.
  EXPECT_EQ(display_form(decode_registry_data(1, {'h', 0, 'i', 0, 0, 0, 'x', 0})), "hi");
  EXPECT_EQ(display_form(decode_registry_data(2, {'%', 0, 'P', 0, '%', 0})), "%P%");
}

TEST(RegistryData, TypeNames) {
  EXPECT_EQ(get_reg_type_name(11), "REG_QWORD");
  EXPECT_EQ(get_reg_type_name(8), "Unknown(8)");
  EXPECT_EQ(get_reg_type_name(99), "Unknown(99)");
  EXPECT_EQ(get_reg_type_name(0), "REG_NONE");
  EXPECT_EQ(get_reg_type_name(5), "REG_DWORD_BIG_ENDIAN");
}

}  // namespace
}  // namespace sorrel
