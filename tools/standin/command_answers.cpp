/*
 * Picks the scripted entry that answers an invocation and fills the current time into its text.
 * find_answer walks the entries in list order and returns the first that matches accepts, so a
 * specific entry has to stand before a general one. matches compares the program, then whichever
 * of command, command_pattern, args and args_pattern the entry carries, and all of those must
 * agree. substitute_now is a separate step on plain text, and nothing is kept between calls.
 */
#include "command_answers.h"

// Has to be defined before pcre2.h is included: it makes the unsuffixed pcre2 names mean the 8-bit
// functions, which take the UTF-8 bytes of a std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "common/text.h"

namespace sorrel::standin {
namespace {

using Json = nlohmann::ordered_json;

bool full_match(const std::string& pattern, const std::string& subject) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), PCRE2_UTF | PCRE2_UCP, &error_code,
                    &error_offset, nullptr),
      &pcre2_code_free);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    throw std::runtime_error("the pattern \"" + pattern + "\" does not compile: " +
                             reinterpret_cast<const char*>(message) + " at offset " + std::to_string(error_offset));
  }
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  // Anchored at both ends, so the pattern has to cover the whole subject: "Get-" does not match
  // "Get-Date", but "Get-.*" does.
  const int result = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.c_str()), subject.size(), 0,
                                 PCRE2_ANCHORED | PCRE2_ENDANCHORED, match.get(), nullptr);
  // Negative results are "no match" and also errors during matching, so both count as false; only
  // a pattern that does not compile throws.
  return result >= 0;
}

std::vector<std::string> text_list(const Json& node, const char* what) {
  if (!node.is_array()) throw std::runtime_error(std::string(what) + " must be a list of texts");
  std::vector<std::string> texts;
  for (const auto& item : node) {
    if (!item.is_string()) throw std::runtime_error(std::string(what) + " must be a list of texts");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

bool matches(const Json& entry, const Invocation& invocation) {
  if (!entry.is_object()) throw std::runtime_error("each entry of commands must be an object");
  const auto program = entry.find("program");
  if (program == entry.end() || !program->is_string()) throw std::runtime_error("a commands entry has no program");
  // An entry for another program is left here, before its other members are checked, so their
  // mistakes go unreported for this invocation.
  if (!iequals_ascii(program->get<std::string>(), invocation.program)) return false;

  // An invocation without -Command cannot match an entry that asks for a command text.
  if (entry.contains("command") || entry.contains("command_pattern")) {
    const std::optional<std::string> command = powershell_command(invocation.args);
    if (!command) return false;
    if (const auto exact = entry.find("command"); exact != entry.end()) {
      if (!exact->is_string()) throw std::runtime_error("command must be a text");
      if (exact->get<std::string>() != *command) return false;
    }
    if (const auto pattern = entry.find("command_pattern"); pattern != entry.end()) {
      if (!pattern->is_string()) throw std::runtime_error("command_pattern must be a text");
      if (!full_match(pattern->get<std::string>(), *command)) return false;
    }
  }
  if (const auto exact = entry.find("args"); exact != entry.end()) {
    if (text_list(*exact, "args") != invocation.args) return false;
  }
  if (const auto patterns = entry.find("args_pattern"); patterns != entry.end()) {
    const auto list = text_list(*patterns, "args_pattern");
    // Patterns pair with arguments by position, so the counts must be equal before the loop
    // indexes both lists.
    if (list.size() != invocation.args.size()) return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!full_match(list[i], invocation.args[i])) return false;
    }
  }
  return true;
}

std::string format_seconds(double seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
  return buffer;
}

}  // namespace

// The first -Command counts, in any case: -NoProfile -command Get-Date -Format o gives "Get-Date
// -Format o". With nothing after it the result is an empty text, not nullopt.
std::optional<std::string> powershell_command(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!iequals_ascii(args[i], "-Command")) continue;
    std::string command;
    for (std::size_t j = i + 1; j < args.size(); ++j) {
      if (j > i + 1) command.push_back(' ');
      command += args[j];
    }
    return command;
  }
  return std::nullopt;
}

// The result points into `commands`, which must outlive it; nullptr means that no entry matched.
const Json* find_answer(const Json& commands, const Invocation& invocation) {
  if (!commands.is_array()) throw std::runtime_error("commands must be a list");
  for (const auto& entry : commands) {
    if (matches(entry, invocation)) return &entry;
  }
  return nullptr;
}

// Works from left to right and does not scan inserted times again. With now = 100, "t=${NOW-2.5}"
// becomes "t=97.500000".
std::string substitute_now(const std::string& text, double now) {
  static constexpr std::string_view token = "${NOW";
  std::string result;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(token, pos);
    if (at == std::string::npos) break;
    std::size_t cursor = at + token.size();
    double offset = 0;
    bool valid = true;
    if (cursor < text.size() && (text[cursor] == '+' || text[cursor] == '-')) {
      const char sign = text[cursor++];
      const std::size_t digits_start = cursor;
      while (cursor < text.size() && (std::isdigit(static_cast<unsigned char>(text[cursor])) || text[cursor] == '.'))
        ++cursor;
      if (cursor == digits_start) {
        valid = false;
      } else {
        offset = std::stod(text.substr(digits_start, cursor - digits_start));
        if (sign == '-') offset = -offset;
      }
    }
    if (!valid || cursor >= text.size() || text[cursor] != '}') {
      // Not one of ours: keep it as written.
      result.append(text, pos, at + token.size() - pos);
      // Go on right behind the token, so that in "${NOW${NOW}" the second one is still replaced.
      pos = at + token.size();
      continue;
    }
    result.append(text, pos, at - pos);
    result += format_seconds(now + offset);
    pos = cursor + 1;
  }
  result.append(text, pos);
  return result;
}

}  // namespace sorrel::standin
