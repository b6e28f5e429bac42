/*
 * Loads a simulated computer's machine.json into a MachineDescription, refusing malformed content
 * with a runtime_error that names the file. The text is parsed under a nesting limit, then
 * ${MACHINE} is replaced throughout the tree, and only then do the read functions check and copy
 * the values. They share a Reader, which holds the file name and the type checks. Absent keys
 * leave the description's defaults in place, so a folder without the file is a valid computer too.
 */
#include "platform/simulated/machine_file.h"

// Has to stand before the include: it makes the plain pcre2_ names mean the 8-bit functions, which
// fit the UTF-8 bytes in std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/code_page.h"

namespace sorrel::platform {
namespace {

using Json = nlohmann::ordered_json;

constexpr int MAX_NESTING = 100;

// Walks lists and objects and rewrites the strings in place. Iterating over an object visits its
// values, so keys are not substituted; numbers, booleans and nulls stay as they are.
void substitute_all(Json& node, const std::string& folder) {
  if (node.is_string()) {
    node = substitute_machine(node.get<std::string>(), folder);
  } else if (node.is_structured()) {
    for (auto& child : node) substitute_all(child, folder);
  }
}

// Type checks that all end in fail() on a mismatch. As fail() never returns, callers can use a
// result without testing it.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("The simulated computer's " + file_ + " is not valid: " + what);
  }

  // Treats null like a missing key, so writing null keeps the default. The returned pointer leads
  // into `object` and is valid only as long as that tree is unchanged.
  const Json* member(const Json& object, const char* key) const {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
  }

  std::string text(const Json& node, const std::string& what) const {
    if (!node.is_string()) fail(what + " must be a text");
    return node.get<std::string>();
  }

  bool flag(const Json& node, const std::string& what) const {
    if (!node.is_boolean()) fail(what + " must be true or false");
    return node.get<bool>();
  }

  std::int64_t number(const Json& node, const std::string& what) const {
    // Tests how the number was written, not just its value: 5 passes, but 5.0 is parsed as a
    // floating-point number and refused.
    if (!node.is_number_integer()) fail(what + " must be a whole number");
    return node.get<std::int64_t>();
  }

  std::optional<std::string> optional_text(const Json& object, const char* key) const {
    if (const Json* node = member(object, key)) return text(*node, key);
    return std::nullopt;
  }

 private:
  std::string file_;
};

RegistryOperation parse_operation(const Reader& reader, const std::string& name) {
  if (name == "open") return RegistryOperation::open;
  if (name == "read") return RegistryOperation::read;
  if (name == "write") return RegistryOperation::write;
  if (name == "enumerate") return RegistryOperation::enumerate;
  // Needs no return after it, because fail() is marked [[noreturn]].
  reader.fail("unknown registry fault operation \"" + name + "\"");
}

// Appends one RegistryFault per entry. "key" and "operation" are required, a missing "value" stays
// nullopt, and a missing "error" counts as "other". An unknown word is refused rather than
// ignored, so a misspelt fault cannot silently go unused.
void read_faults(const Reader& reader, const Json& list, MachineDescription& machine) {
  if (!list.is_array()) reader.fail("registry_faults must be a list");
  for (const auto& entry : list) {
    if (!entry.is_object()) reader.fail("each registry fault must be an object");
    RegistryFault fault;
    const Json* key = reader.member(entry, "key");
    if (!key) reader.fail("a registry fault has no key");
    fault.key = reader.text(*key, "registry fault key");
    fault.value = reader.optional_text(entry, "value");
    const Json* operation = reader.member(entry, "operation");
    if (!operation) reader.fail("a registry fault has no operation");
    fault.operation = parse_operation(reader, reader.text(*operation, "registry fault operation"));
    const std::string error = reader.optional_text(entry, "error").value_or("other");
    if (error != "access_denied" && error != "other") reader.fail("unknown registry fault error \"" + error + "\"");
    fault.access_denied = error == "access_denied";
    machine.registry_faults.push_back(std::move(fault));
  }
}

void read_emulation(const Reader& reader, const Json& node, MachineDescription& machine) {
  if (!node.is_object()) reader.fail("emulation must be an object");
  EmulationAnswers& emulation = machine.emulation;
  if (const Json* v = reader.member(node, "has_IsWow64Process2"))
    emulation.has_is_wow64_process2 = reader.flag(*v, "has_IsWow64Process2");
  if (const Json* v = reader.member(node, "process_machine")) {
    const auto machine_number = reader.number(*v, "process_machine");
    // Checked before the cast, which would otherwise wrap: 65536 would become 0 and so also turn
    // wow64 off.
    if (machine_number < 0 || machine_number > 0xFFFF) reader.fail("process_machine must fit in 16 bits");
    emulation.process_machine = static_cast<std::uint16_t>(machine_number);
  }
  // Without an explicit answer, the older call agrees with the newer one.
  emulation.wow64 = emulation.process_machine != 0;
  // Read after process_machine because the line above derives a default from it; an explicit
  // answer then overrides that default, even if the two disagree.
  if (const Json* v = reader.member(node, "wow64")) emulation.wow64 = reader.flag(*v, "wow64");
  if (const Json* v = reader.member(node, "fails")) emulation.fails = reader.flag(*v, "fails");
}

// Tells three cases apart: a missing key keeps the default proxy, null removes it, and an object
// replaces it as a whole. This is why it calls find itself; member() would merge the first two.
void read_proxy(const Reader& reader, const Json& root, MachineDescription& machine) {
  const auto found = root.find("winhttp_proxy");
  if (found == root.end()) return;
  if (found->is_null()) {
    machine.winhttp_proxy.reset();
    return;
  }
  if (!found->is_object()) reader.fail("winhttp_proxy must be an object or null");
  WinHttpProxyInfo proxy;
  if (const Json* v = reader.member(*found, "access_type")) {
    const auto type = reader.number(*v, "access_type");
    if (type < 0 || type > 0xFFFFFFFF) reader.fail("access_type must fit in 32 bits");
    proxy.access_type = static_cast<std::uint32_t>(type);
  }
  // A missing or null text stays nullopt, which remains distinct from an empty string.
  proxy.proxy = reader.optional_text(*found, "proxy");
  proxy.proxy_bypass = reader.optional_text(*found, "proxy_bypass");
  machine.winhttp_proxy = proxy;
}

// The stand-in tools compile these patterns for every invocation; one that does not compile would
// leave every answer missing while the run seems to complete, so the computer is refused instead.
void check_pattern(const Reader& reader, const Json& node, const std::string& what) {
  const std::string pattern = reader.text(node, what);
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  // The compiled code serves only as a test and is freed at once. On failure the result is null,
  // and error_code and error_offset describe the fault; the offset counts code units, here bytes,
  // not characters.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | PCRE2_UCP,
                                   &error_code, &error_offset, nullptr);
  if (code != nullptr) {
    pcre2_code_free(code);
    return;
  }
  PCRE2_UCHAR message[256];
  pcre2_get_error_message(error_code, message, sizeof message);
  reader.fail(what + " \"" + pattern + "\" does not compile: " + reinterpret_cast<const char*>(message) +
              " at offset " + std::to_string(error_offset));
}

// Checks the shape of the entries and their patterns before the list is stored. Entries are
// numbered from 1 in messages. Because find is used instead of member(), a pattern given as null
// is refused as not being a text.
void check_command_patterns(const Reader& reader, const Json& commands) {
  std::size_t number = 0;
  for (const auto& entry : commands) {
    ++number;
    if (!entry.is_object()) reader.fail("commands entry " + std::to_string(number) + " must be an object");
    const std::string where = "commands entry " + std::to_string(number) + ": ";
    if (const auto found = entry.find("command_pattern"); found != entry.end()) {
      check_pattern(reader, *found, where + "command_pattern");
    }
    if (const auto found = entry.find("args_pattern"); found != entry.end()) {
      if (!found->is_array()) reader.fail(where + "args_pattern must be a list of texts");
      for (const auto& pattern : *found) check_pattern(reader, pattern, where + "args_pattern");
    }
  }
}

// Copies the known keys one by one; unknown keys are ignored. A failed check throws midway with
// `machine` partly filled, which does no harm because load_machine_description then returns
// nothing.
void read_description(const Reader& reader, const Json& root, MachineDescription& machine) {
  if (!root.is_object()) reader.fail("the top level must be an object");
  if (const Json* v = reader.member(root, "computer_name")) machine.computer_name = reader.text(*v, "computer_name");
  if (const Json* v = reader.member(root, "environment")) {
    if (!v->is_object()) reader.fail("environment must be an object");
    // ordered_json keeps the order of the file, so the variables are stored as written. A null
    // value is refused here, since text() is called without going through member().
    for (const auto& [name, value] : v->items()) machine.environment.emplace_back(name, reader.text(value, name));
  }
  if (const Json* v = reader.member(root, "administrator")) machine.administrator = reader.flag(*v, "administrator");
  if (const Json* v = reader.member(root, "elevation_prompt")) {
    const std::string answer = reader.text(*v, "elevation_prompt");
    if (answer != "accept" && answer != "decline") reader.fail("elevation_prompt must be \"accept\" or \"decline\"");
    machine.elevation_accepted = answer == "accept";
  }
  if (const Json* v = reader.member(root, "emulation")) read_emulation(reader, *v, machine);
  if (const Json* v = reader.member(root, "ansi_code_page")) {
    const auto code_page = reader.number(*v, "ansi_code_page");
    // The range is tested first, so the cast cannot turn a negative or oversized number into a
    // supported one.
    if (code_page <= 0 || code_page > 65535 || !is_supported_code_page(static_cast<unsigned>(code_page))) {
      reader.fail("ansi_code_page " + v->dump() + " is not a supported code page");
    }
    machine.ansi_code_page = static_cast<unsigned>(code_page);
  }
  if (const Json* v = reader.member(root, "time_zone")) {
    if (!v->is_object()) reader.fail("time_zone must be an object");
    if (auto name = reader.optional_text(*v, "standard_name")) machine.time_zone.standard_name = *name;
    if (auto name = reader.optional_text(*v, "daylight_name")) machine.time_zone.daylight_name = *name;
    if (const Json* d = reader.member(*v, "daylight_in_effect"))
      machine.time_zone.daylight_in_effect = reader.flag(*d, "daylight_in_effect");
  }
  if (const Json* v = reader.member(root, "processor")) machine.processor = reader.text(*v, "processor");
  read_proxy(reader, root, machine);
  if (const Json* v = reader.member(root, "registry_faults")) read_faults(reader, *v, machine);
  if (const Json* v = reader.member(root, "timeout_scale")) {
    // Accepts whole numbers too, so both 1 and 1.0 work. Zero is refused below because a time-out
    // multiplied by it would expire at once.
    if (!v->is_number()) reader.fail("timeout_scale must be a number");
    const double scale = v->get<double>();
    if (!(scale > 0.0 && scale <= 1.0)) reader.fail("timeout_scale " + v->dump() + " is not above 0 and at most 1");
    machine.timeout_scale = scale;
  }
  if (const Json* v = reader.member(root, "absent_tools")) {
    if (!v->is_array()) reader.fail("absent_tools must be a list");
    for (const auto& tool : *v) machine.absent_tools.push_back(reader.text(tool, "absent_tools entry"));
  }
  if (const Json* v = reader.member(root, "commands")) {
    if (!v->is_array()) reader.fail("commands must be a list");
    check_command_patterns(reader, *v);
    // Stored as JSON, with ${MACHINE} already replaced; apart from the patterns, the fields of an
    // entry are not checked here.
    machine.commands = *v;
  }
}

}  // namespace

std::string substitute_machine(std::string text, const std::string& folder) {
  static constexpr std::string_view token = "${MACHINE}";
  // The search resumes behind the inserted text, so a folder name that itself contains the token
  // cannot cause an endless loop. With folder "/m", "${MACHINE}/a:${MACHINE}/b" becomes
  // "/m/a:${MACHINE}/b" and then "/m/a:/m/b".
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + folder.size())) {
    text.replace(at, token.size(), folder);
  }
  return text;
}

MachineDescription load_machine_description(const std::string& folder) {
  namespace fs = std::filesystem;
  MachineDescription machine;
  std::error_code error;
  // Made absolute so that the substituted paths do not depend on a later change of the current
  // folder. Normalizing can leave a trailing slash, which the loop below strips so that
  // "${MACHINE}/x" gets no double slash; the root "/" itself is kept.
  const fs::path absolute = fs::absolute(fs::path(folder), error).lexically_normal();
  machine.folder = absolute.string();
  while (machine.folder.size() > 1 && machine.folder.back() == '/') machine.folder.pop_back();
  if (!fs::is_directory(absolute)) {
    throw std::runtime_error("The simulated computer folder " + machine.folder + " does not exist");
  }

  const fs::path file = absolute / "machine.json";
  if (!fs::exists(file)) return machine;
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("Cannot read " + file.string());
  std::ostringstream content;
  content << stream.rdbuf();

  Json root;
  try {
    // Values are copied and substituted recursively; no computer needs more than a few levels.
    root = Json::parse(content.str(), [&](int depth, Json::parse_event_t, Json&) {
      // Throwing from the callback stops the parse at the first value that lies too deep, before
      // the recursive steps run. The runtime_error is not a Json::exception, so the handler below
      // does not catch and reword it.
      if (depth > MAX_NESTING) {
        throw std::runtime_error("The simulated computer's " + file.string() + " is not valid: nested deeper than " +
                                 std::to_string(MAX_NESTING) + " levels");
      }
      return true;
    });
  } catch (const Json::exception& parse_error) {
    // Syntax, and also a number too large for a double (reported as out of range).
    throw std::runtime_error("The simulated computer's " + file.string() + " is not valid JSON: " + parse_error.what());
  }
  // Has to come before read_description, which copies texts out of the tree and compiles the
  // patterns in the form the tools will get.
  substitute_all(root, machine.folder);
  read_description(Reader(file.string()), root, machine);
  return machine;
}

}  // namespace sorrel::platform
