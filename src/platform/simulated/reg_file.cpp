/*
 * Turns the text of a registry export into keys and values of a RegistryTree. The raw bytes become
 * UTF-8, the text is cut into logical lines, and the parser handles these in order. A bracketed
 * line selects the current key, and the value lines after it are stored there, so their order
 * matters. The first problem throws and nothing is rolled back: what was read before it stays in
 * the tree.
 */
#include "platform/simulated/reg_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "common/text.h"

namespace sorrel::platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// The byte order mark alone decides the encoding: FF FE means UTF-16LE, EF BB BF is cut off, and
// bytes without a mark pass through unchanged as UTF-8.
std::string to_utf8(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return utf16le_to_utf8(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2, bytes.size() - 2);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  return std::string(bytes);
}

// Low byte first, as the registry stores text: "A" with `terminate` gives 41 00 00 00.
std::vector<std::uint8_t> utf16le_bytes(std::string_view text, bool terminate) {
  const std::u16string units = utf8_to_utf16(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  if (terminate) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// `number` is the physical line on which the logical line starts, so an error inside a continued
// hex list names the list's first line.
struct Line {
  std::string text;
  std::size_t number = 0;
};

// Physical lines joined where one ends in a backslash; comments and blank lines dropped.
std::vector<Line> logical_lines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream stream(text);
  std::string physical;
  std::size_t number = 0;
  bool continuing = false;
  while (std::getline(stream, physical)) {
    ++number;
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    std::string trimmed = trim(physical);
    // Skipped only between logical lines. Within a continuation a blank line is joined as empty
    // text and ends it, and a line starting with ';' is joined as data.
    if (!continuing && (trimmed.empty() || trimmed.front() == ';')) continue;
    // A key line is exempt, so one that ends in a backslash reaches open_key by itself and is
    // rejected there instead of swallowing the next line.
    const bool continues = !trimmed.empty() && trimmed.back() == '\\' && trimmed.front() != '[';
    if (continues) trimmed.pop_back();
    if (continuing) {
      // Both pieces are already trimmed, so "hex:01,\" followed by "  02" becomes "hex:01,02".
      lines.back().text += trimmed;
    } else {
      lines.push_back(Line{trimmed, number});
    }
    continuing = continues;
  }
  return lines;
}

class Parser {
 public:
  Parser(const std::string& source, RegistryTree& tree) : source_(source), tree_(tree) {}

  void parse(const std::string& text) {
    const std::vector<Line> lines = logical_lines(text);
    // Compared with the first logical line, so blank lines and comments may precede the header.
    // Its letter case must match.
    if (lines.empty() || lines.front().text != kHeader) {
      throw std::runtime_error(source_ + ": the first line must be \"" + std::string(kHeader) + "\"");
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // Set before the line is handled, because fail() takes the number from here.
      line_ = lines[i].number;
      const std::string& line = lines[i].text;
      if (line.front() == '[') {
        open_key(line);
      } else {
        add_value(line);
      }
    }
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(source_ + " line " + std::to_string(line_) + ": " + what);
  }

  // Walks from the root named by the first part down to the last, creating missing keys on the
  // way. A key that appears twice in the file leads to the same node, so its later values join the
  // earlier ones.
  void open_key(const std::string& line) {
    // A lone "[" fails here too, so the substr below has both brackets to strip.
    if (line.back() != ']') fail("a key line must end with ']'");
    const std::string path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') fail("removing keys is not supported");
    std::vector<std::string> parts = split_registry_path(path);
    if (parts.empty()) fail("empty key path");
    RegistryNode* node = nullptr;
    if (iequals_ascii(parts[0], "HKEY_LOCAL_MACHINE")) {
      node = &tree_.local_machine;
    } else if (iequals_ascii(parts[0], "HKEY_USERS")) {
      node = &tree_.users;
    } else {
      fail("unknown root key \"" + parts[0] + "\" (HKEY_LOCAL_MACHINE or HKEY_USERS)");
    }
    // Starts at 1 because part 0 chose the root.
    for (std::size_t i = 1; i < parts.size(); ++i) node = &node->subkey(parts[i]);
    current_ = node;
  }

  // Reads a quoted text starting at `pos` (at the opening quote); leaves `pos` after the closing one.
  std::string quoted(const std::string& line, std::size_t& pos) const {
    if (pos >= line.size() || line[pos] != '"') fail("expected a quoted text");
    std::string text;
    for (++pos; pos < line.size(); ++pos) {
      const char c = line[pos];
      if (c == '"') {
        ++pos;
        return text;
      }
      if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"')) ++pos;
      text.push_back(line[pos]);
    }
    fail("a quoted text has no closing quote");
  }

  void add_value(const std::string& line) {
    if (!current_) fail("a value before the first key");
    std::size_t pos = 0;
    RegistryValue value;
    // '@' stands for the key's default value, whose name stays empty.
    if (line[0] == '@') {
      pos = 1;
    } else {
      value.name = quoted(line, pos);
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') fail("expected '=' after the value name");
    ++pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    parse_data(line, pos, value);
    current_->set_value(std::move(value));
  }

  // The form of the data sets the type: quoted text gives 1, dword: gives 4, hex: gives 3, and
  // hex(N): gives N. Only quoted text gets a terminator added; hex bytes are stored as listed.
  void parse_data(const std::string& line, std::size_t pos, RegistryValue& value) const {
    const std::string_view rest = std::string_view(line).substr(pos);
    if (rest.empty()) fail("a value without data");
    if (rest.front() == '"') {
      std::size_t at = pos;
      const std::string text = quoted(line, at);
      if (!trim(std::string_view(line).substr(at)).empty()) fail("unexpected text after the closing quote");
      value.type = 1;
      value.data = utf16le_bytes(text, true);
      return;
    }
    if (rest == "-") fail("removing values is not supported");
    // Used only to match the prefixes in either letter case; the data is cut from `rest`.
    const std::string lower = to_lower_ascii(rest);
    if (lower.rfind("dword:", 0) == 0) {
      const std::string digits = trim(rest.substr(6));
      // At most 8 hex digits fit in 32 bits, so the cast loses nothing. Shorter numbers are
      // accepted.
      const std::uint32_t number = static_cast<std::uint32_t>(hex_number(digits, 8, "dword"));
      value.type = 4;
      // Little-endian: dword:0000001f is stored as 1f 00 00 00.
      value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                    static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
      return;
    }
    if (lower.rfind("hex:", 0) == 0) {
      value.type = 3;
      value.data = hex_bytes(rest.substr(4));
      return;
    }
    if (lower.rfind("hex(", 0) == 0) {
      const std::size_t close = rest.find("):");
      if (close == std::string_view::npos) fail("expected \"hex(N):\"");
      // N is hexadecimal: in "hex(b):" `close` is 5, the text between is "b", and the type becomes
      // 11.
      value.type = static_cast<std::uint32_t>(hex_number(std::string(rest.substr(4, close - 4)), 8, "type number"));
      value.data = hex_bytes(rest.substr(close + 2));
      return;
    }
    fail("unknown value data \"" + std::string(rest.substr(0, 20)) + "\"");
  }

  // The digit limit, 8 or 2 from the callers here, keeps `number` far from overflow. Signs, spaces
  // and an 0x prefix fail as non-digits.
  std::uint64_t hex_number(const std::string& digits, std::size_t max_digits, const char* what) const {
    if (digits.empty() || digits.size() > max_digits) fail(std::string("bad ") + what + " \"" + digits + "\"");
    std::uint64_t number = 0;
    for (const char c : digits) {
      const int digit = hex_digit(c);
      if (digit < 0) fail(std::string("bad ") + what + " \"" + digits + "\"");
      number = number * 16 + static_cast<std::uint64_t>(digit);
    }
    return number;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::vector<std::uint8_t> hex_bytes(std::string_view text) const {
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    // `<=` allows a last pass at the very end of the text. "01," reads 01, then an empty item at
    // position 3, which is accepted as a trailing comma; "01,,02" fails at its empty middle item.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find(',', start), text.size());
      const std::string item = trim(text.substr(start, end - start));
      if (item.empty()) {
        // Only an entirely empty list, or a trailing comma, may leave an item empty.
        if (end != text.size() && !(bytes.empty() && trim(text).empty())) fail("empty byte in hex data");
      } else {
        bytes.push_back(static_cast<std::uint8_t>(hex_number(item, 2, "hex byte")));
      }
      start = end + 1;
    }
    return bytes;
  }

  std::string source_;
  RegistryTree& tree_;
  // Null until the first key line. It stays valid while the tree grows, since each subkey is held
  // by its own unique_ptr and only the pointers move.
  RegistryNode* current_ = nullptr;
  std::size_t line_ = 0;
};

}  // namespace

void parse_reg_file(std::string_view bytes, const std::string& source, RegistryTree& tree) {
  Parser(source, tree).parse(to_utf8(bytes));
}

void load_reg_file(const std::string& path, RegistryTree& tree) {
  // Returns with the tree untouched; a file that exists but cannot be opened is an error.
  if (!std::filesystem::exists(path)) return;
  // Binary mode keeps the byte order mark and UTF-16 bytes exactly as stored.
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("Cannot read " + path);
  std::ostringstream content;
  content << stream.rdbuf();
  parse_reg_file(content.str(), path, tree);
}

}  // namespace sorrel::platform
