/*
 * Turns raw registry bytes into record values, with the numeric type choosing the form: text,
 * number, list or plain bytes. read_reg_value adds the lookup and maps a missing value to null.
 * Null therefore has two meanings for its callers: no such value, or an empty one of a type kept
 * as bytes.
 */
#include "diagnostics/registry_values.h"

#include "common/text.h"

namespace sorrel {
namespace {

// Text up to the first NUL code unit.
std::string text_until_nul(const std::vector<std::uint8_t>& data) {
  // Counts whole UTF-16 code units, so an odd last byte is ignored.
  std::size_t units = data.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    if (data[2 * i] == 0 && data[2 * i + 1] == 0) {
      units = i;
      break;
    }
  }
  return utf16le_to_utf8(data.data(), units * 2);
}

Value multi_string(const std::vector<std::uint8_t>& data) {
  Value items = Value::array();
  const std::size_t units = data.size() / 2;
  std::size_t start = 0;
  // Goes one step past the last unit so that text without a closing NUL is still added. For the
  // units a, NUL, b, NUL, NUL the list gets "a" at index 1 and "b" at index 3, and index 4 equals
  // `start` and ends it.
  for (std::size_t i = 0; i <= units; ++i) {
    const bool at_end = i == units;
    if (at_end || (data[2 * i] == 0 && data[2 * i + 1] == 0)) {
      // The empty string before the final NUL (or at the very end) closes the list.
      if (i == start) break;
      items.push_back(utf16le_to_utf8(data.data() + 2 * start, (i - start) * 2));
      start = i + 1;
    }
  }
  return items;
}

std::uint64_t little_endian(const std::vector<std::uint8_t>& data, std::size_t width) {
  std::uint64_t number = 0;
  // The bytes 01 02 00 00 give 1 + 2 * 256 = 513. Missing bytes count as zero, and bytes beyond
  // `width` are ignored.
  for (std::size_t i = 0; i < width && i < data.size(); ++i) {
    number |= static_cast<std::uint64_t>(data[i]) << (8 * i);
  }
  return number;
}

}  // namespace

std::string get_reg_type_name(std::int64_t reg_type) {
  switch (reg_type) {
    case 0: return "REG_NONE";
    case 1: return "REG_SZ";
    case 2: return "REG_EXPAND_SZ";
    case 3: return "REG_BINARY";
    case 4: return "REG_DWORD";
    case 5: return "REG_DWORD_BIG_ENDIAN";
    case 6: return "REG_LINK";
    case 7: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    default: return "Unknown(" + std::to_string(reg_type) + ")";
  }
}

Value decode_registry_data(std::uint32_t type, const std::vector<std::uint8_t>& data) {
  switch (type) {
    case 1:
    case 2: return text_until_nul(data);
    case 4: return little_endian(data, 4);
    case 11: return little_endian(data, 8);
    case 7: return multi_string(data);
    // Type 5, the big-endian number, lands here as well and stays bytes.
    default:
      if (data.empty()) return nullptr;
      return Value::binary(Value::binary_t::container_type(data.begin(), data.end()));
  }
}

Value read_reg_value(const platform::RegistryKey& key, const std::string& name) {
  try {
    const platform::RegistryValue value = key.query_value(name);
    return decode_registry_data(value.type, value.data);
  } catch (const platform::RegistryError& error) {
    if (error.kind() == platform::RegistryErrorKind::not_found) return nullptr;
    throw;
  }
}

}  // namespace sorrel
