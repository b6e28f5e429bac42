#include "diagnostics/display_form.h"

#include <array>
#include <cstdio>
#include <vector>

namespace sorrel {
namespace {

std::string hex_escape(unsigned char byte) {
  std::array<char, 5> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "\\x%02x", byte);
  return buffer.data();
}

char choose_quote(const auto& data) {
  bool has_single = false;
  bool has_double = false;
  for (const auto c : data) {
    has_single = has_single || c == '\'';
    has_double = has_double || c == '"';
  }
  return has_single && !has_double ? '"' : '\'';
}

// Shared by texts and bytes: the escapes both forms write alike. Returns false when the
// character needs the caller's own treatment.
bool append_common_escape(std::string& out, unsigned char c, char quote) {
  switch (c) {
    case '\\': out += "\\\\"; return true;
    case '\t': out += "\\t"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    default: break;
  }
  if (c == static_cast<unsigned char>(quote)) {
    out.push_back('\\');
    out.push_back(quote);
    return true;
  }
  return false;
}

std::string text_item(const std::string& text) {
  const char quote = choose_quote(text);
  std::string out(1, quote);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (append_common_escape(out, c, quote)) continue;
    // Other control characters get a hex escape; everything else, UTF-8 included, stays as is.
    if (c < 0x20 || c == 0x7F) {
      out += hex_escape(c);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back(quote);
  return out;
}

std::string bytes_form(const Value::binary_t& bytes) {
  const char quote = choose_quote(bytes);
  std::string out = "b";
  out.push_back(quote);
  for (const std::uint8_t c : bytes) {
    if (append_common_escape(out, c, quote)) continue;
    if (c >= 0x20 && c <= 0x7E) {
      out.push_back(static_cast<char>(c));
    } else {
      out += hex_escape(c);
    }
  }
  out.push_back(quote);
  return out;
}

// A record, and anything else that is no display kind of its own, as compact JSON; written without
// recursion (records may nest as deep as lists), with undecodable text replaced rather than thrown.
std::string json_text(const Value& value) {
  const auto leaf = [](const Value& item) { return item.dump(-1, ' ', false, Value::error_handler_t::replace); };
  if (!value.is_structured()) return leaf(value);
  struct Open {
    const Value* container;
    Value::const_iterator next;
    bool first;
  };
  std::vector<Open> open;
  std::string out;
  const auto enter = [&](const Value& container) {
    out.push_back(container.is_object() ? '{' : '[');
    open.push_back({&container, container.cbegin(), true});
  };
  enter(value);
  while (!open.empty()) {
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      out.push_back(top.container->is_object() ? '}' : ']');
      open.pop_back();
      continue;
    }
    if (!top.first) out.push_back(',');
    top.first = false;
    if (top.container->is_object()) {
      out += leaf(Value(top.next.key()));
      out.push_back(':');
    }
    const Value& item = *top.next;
    ++top.next;
    if (item.is_structured()) {
      enter(item);
    } else {
      out += leaf(item);
    }
  }
  return out;
}

// Every kind but lists.
std::string single_form(const Value& value) {
  switch (value.type()) {
    case Value::value_t::string: return value.get_ref<const std::string&>();
    case Value::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
    case Value::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
    case Value::value_t::boolean: return value.get<bool>() ? "True" : "False";
    case Value::value_t::null: return "None";
    case Value::value_t::binary: return bytes_form(value.get_binary());
    case Value::value_t::number_float: {
      // Whole-number floats never reach records; keep a readable form for anything else.
      std::array<char, 32> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "%.17g", value.get<double>());
      return buffer.data();
    }
    case Value::value_t::array:
    case Value::value_t::object:
    case Value::value_t::discarded: break;
  }
  return json_text(value);
}

}  // namespace

std::string display_form(const Value& value) {
  if (!value.is_array()) return single_form(value);
  // An explicit stack of open lists: command output may nest as deep as its reader allows.
  struct OpenList {
    const Value* list;
    std::size_t next;
  };
  std::vector<OpenList> open{{&value, 0}};
  std::string out = "[";
  while (!open.empty()) {
    OpenList& top = open.back();
    if (top.next == top.list->size()) {
      out.push_back(']');
      open.pop_back();
      continue;
    }
    const Value& item = (*top.list)[top.next];
    if (top.next++ != 0) out += ", ";
    if (item.is_array()) {
      out.push_back('[');
      open.push_back({&item, 0});
    } else {
      out += item.is_string() ? text_item(item.get_ref<const std::string&>()) : single_form(item);
    }
  }
  return out;
}

std::string display_or(const Value& record, const std::string& key, const std::string& fallback) {
  if (!record.is_object()) return fallback;
  const auto found = record.find(key);
  return found == record.end() ? fallback : display_form(*found);
}

}  // namespace sorrel
