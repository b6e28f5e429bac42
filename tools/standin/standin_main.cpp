// Stands in for powershell.exe, w32tm.exe, wevtutil.exe, pktmon.exe and netsh.exe on a simulated
// Windows computer: answers each invocation from the `commands` of the machine.json that
// SORREL_MACHINE names.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_answers.h"
#include "common/text.h"
#include "platform/code_page.h"
#include "platform/simulated/machine_file.h"
#include "standin_os.h"

namespace {

using Json = nlohmann::ordered_json;
using sorrel::standin::Invocation;

constexpr const char* kNoAnswer = "no answer for this command on the simulated computer\n";

// Not derived from std::exception, so standin_main needs a catch of its own for it; the message
// ends up on standard error and the exit code is 1.
struct Failure {
  std::string message;
};

// One JSON line per invocation, written with one append so that parallel runs do not interleave.
void log_invocation(const Invocation& invocation) {
  const auto log = sorrel::standin::environment_variable("SORREL_STANDIN_LOG");
  if (!log) return;
  const Json line = {{"program", invocation.program}, {"args", invocation.args}};
  // Without indentation, and with line breaks inside arguments escaped, the JSON stays on one
  // line. The replace handler puts a replacement character for invalid UTF-8, where the default
  // would throw.
  sorrel::standin::append_to_file(*log, line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// With SORREL_STANDIN_TIMES set, one JSON line per invocation that ran to its end, with its start and
// end in seconds since the Unix epoch; one killed at its caller's time-out writes none.
void log_times(const Invocation& invocation, double started) {
  const auto log = sorrel::standin::environment_variable("SORREL_STANDIN_TIMES");
  if (!log) return;
  // The end time is taken while this line is built, so it includes the answer's delay and its
  // output.
  const Json line = {
      {"program", invocation.program}, {"args", invocation.args}, {"started", started}, {"ended", seconds_now()}};
  sorrel::standin::append_to_file(*log, line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

// The char8_t text tells the path that its input is UTF-8; from plain chars Windows would read it
// in the process's code page.
std::filesystem::path path_from_utf8(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string read_machine_file(const std::string& folder, const std::string& relative) {
  const std::filesystem::path path = path_from_utf8(folder) / path_from_utf8(relative);
  // Binary, so that Windows does not translate line ends in files such as captured traces.
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    const std::u8string shown = path.u8string();
    throw Failure{"cannot read " + std::string(shown.begin(), shown.end())};
  }
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

// Writes the file that the real tool would have left where an argument says. With arg 1, prefix
// "tracefile=" and args[1] "tracefile=out.etl", the bytes of "from" go to out.etl; without "from"
// the file is created empty.
void write_requested_file(const Json& request, const Invocation& invocation, const std::string& folder) {
  if (!request.is_object() || !request.contains("arg") || !request["arg"].is_number_unsigned()) {
    throw Failure{"writes_file needs a whole-number \"arg\""};
  }
  const auto index = request["arg"].get<std::size_t>();
  if (index >= invocation.args.size())
    throw Failure{"writes_file names argument " + std::to_string(index) + ", which is missing"};
  std::string bytes;
  if (const auto from = request.find("from"); from != request.end() && !from->is_null()) {
    if (!from->is_string()) throw Failure{"writes_file \"from\" must be a text"};
    // Read before the target is opened, so a missing source leaves an existing target as it was.
    bytes = read_machine_file(folder, from->get<std::string>());
  }
  std::string target = invocation.args[index];
  // netsh names its file inside an argument such as "tracefile=<path>".
  if (const auto prefix = request.find("prefix"); prefix != request.end() && !prefix->is_null()) {
    if (!prefix->is_string()) throw Failure{"writes_file \"prefix\" must be a text"};
    const std::string text = prefix->get<std::string>();
    if (!target.starts_with(text)) throw Failure{"argument " + std::to_string(index) + " does not begin with " + text};
    target.erase(0, text.size());
  }
  std::ofstream out(path_from_utf8(target), std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes what is still buffered, so the check below also sees a write that fails only
  // then.
  out.close();
  if (!out) throw Failure{"cannot write " + target};
}

// A missing or null member gives an empty text; a member of another type is an error.
std::string text_member(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  if (found == entry.end() || found->is_null()) return "";
  if (!found->is_string()) throw Failure{std::string(key) + " must be a text"};
  return found->get<std::string>();
}

// The how-manieth time (from 0) the entry at `index` answers in this run of the tool, counted in
// the state file that SORREL_STANDIN_STATE names; always 0 without one. Locked, because the
// tool starts stand-ins from several threads at once.
std::size_t next_turn(std::size_t index) {
  const auto state = sorrel::standin::environment_variable("SORREL_STANDIN_STATE");
  if (!state) return 0;
  std::size_t turn = 0;
  try {
    sorrel::standin::update_locked_file(*state, [&](const std::string& text) {
      // With exceptions turned off, a new, empty file or one that is not JSON gives a value that
      // is no object, and counting starts afresh.
      Json counts = Json::parse(text, nullptr, false);
      if (!counts.is_object()) counts = Json::object();
      const std::string key = std::to_string(index);
      turn = counts.value(key, std::size_t{0});
      counts[key] = turn + 1;
      return counts.dump();
    });
  } catch (const std::runtime_error&) {
    throw Failure{"cannot open the answer state " + *state};
  }
  return turn;
}

// The answer of `entry`: the entry itself, or, for an answer sequence, its turn's item (the last
// one repeats).
const Json& pick_answer(const Json& commands, const Json& entry) {
  const auto sequence = entry.find("answers");
  if (sequence == entry.end() || sequence->is_null()) return entry;
  if (!sequence->is_array() || sequence->empty()) throw Failure{"answers must be a non-empty list"};
  // The position is found by address, so `entry` must be an element of `commands` itself, as
  // find_answer returns it; a copy would never be found. The position is also the key in the state
  // file.
  std::size_t index = 0;
  while (&commands[index] != &entry) ++index;
  // With three answers, turns 0, 1, 2 and 3 pick items 0, 1, 2 and 2.
  const std::size_t turn = std::min(next_turn(index), sequence->size() - 1);
  const Json& item = (*sequence)[turn];
  if (!item.is_object()) throw Failure{"each item of answers must be an object"};
  return item;
}

// Finds the entry, then waits, writes the requested file and sends the output, in that order, and
// returns the exit code. Problems with the setup or the entry leave as exceptions, which
// standin_main reports.
int answer(const Invocation& invocation) {
  const auto machine_dir = sorrel::standin::environment_variable("SORREL_MACHINE");
  if (!machine_dir) throw Failure{"SORREL_MACHINE is not set"};
  // `entry` below points into machine.commands, so this object has to live until the function
  // returns.
  const auto machine = sorrel::platform::load_machine_description(*machine_dir);

  const Json* entry = nullptr;
  try {
    entry = sorrel::standin::find_answer(machine.commands, invocation);
  } catch (const std::exception& error) {
    throw Failure{std::string("machine.json commands: ") + error.what()};
  }
  if (!entry) {
    sorrel::standin::write_stderr(sorrel::platform::encode_code_page(kNoAnswer, machine.ansi_code_page));
    return 1;
  }
  // From here on a sequence's item takes the place of the whole entry: delay, file, texts and exit
  // code are read from the item, and those beside "answers" are not used.
  entry = &pick_answer(machine.commands, *entry);

  // The wait comes before any file or output, so a caller whose time-out is shorter sees neither.
  if (const auto delay = entry->find("delay_ms"); delay != entry->end() && delay->is_number_integer()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay->get<std::int64_t>()));
  }
  if (const auto request = entry->find("writes_file"); request != entry->end() && !request->is_null()) {
    write_requested_file(*request, invocation, machine.folder);
  }

  // Read after the delay, so ${NOW} is the time of the output and not of the start; both texts
  // share the one value.
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string out = sorrel::standin::substitute_now(text_member(*entry, "stdout"), now);
  const std::string err = sorrel::standin::substitute_now(text_member(*entry, "stderr"), now);
  // Encoded last, since the substitution works on the UTF-8 text; the caller gets bytes in the
  // simulated computer's ANSI code page.
  sorrel::standin::write_stdout(sorrel::platform::encode_code_page(out, machine.ansi_code_page));
  sorrel::standin::write_stderr(sorrel::platform::encode_code_page(err, machine.ansi_code_page));

  int exit_code = 0;
  if (const auto code = entry->find("exit_code"); code != entry->end()) {
    // Checked after the output has gone out, so a wrong exit_code still leaves the texts written,
    // followed by the error message.
    if (!code->is_number_integer()) throw Failure{"exit_code must be a whole number"};
    exit_code = code->get<int>();
  }
  return exit_code;
}

}  // namespace

// The file name this program was started under decides which tool it plays: the folder is dropped
// and the name lower-cased, so /tmp/bin/W32TM.exe answers as w32tm.exe. The arguments after it are
// passed on unchanged.
int sorrel::standin::standin_main(const std::vector<std::string>& arguments) {
  Invocation invocation;
  if (!arguments.empty()) {
    const std::u8string name = path_from_utf8(arguments.front()).filename().u8string();
    invocation.program = sorrel::to_lower_ascii(std::string(name.begin(), name.end()));
    invocation.args.assign(arguments.begin() + 1, arguments.end());
  }
  // The extension is part of the name: started as plain "powershell" it ends here with 2, before
  // anything is logged.
  if (invocation.program != "powershell.exe" && invocation.program != "w32tm.exe" &&
      invocation.program != "wevtutil.exe" && invocation.program != "pktmon.exe" && invocation.program != "netsh.exe") {
    std::cerr << "sorrel-standin: start me as powershell.exe, w32tm.exe, wevtutil.exe, pktmon.exe or netsh.exe\n";
    return 2;
  }
  // Logged before answering, so a run that its caller kills during the delay still appears in this
  // log.
  log_invocation(invocation);
  const double started = seconds_now();
  // Stays 1 when answer throws.
  int exit_code = 1;
  try {
    exit_code = answer(invocation);
  } catch (const Failure& failure) {
    std::cerr << invocation.program << " (simulated): " << failure.message << '\n';
  } catch (const std::exception& error) {
    std::cerr << invocation.program << " (simulated): " << error.what() << '\n';
  }
  // Reached after a caught failure too, so failed runs also get their times recorded.
  log_times(invocation, started);
  return exit_code;
}
