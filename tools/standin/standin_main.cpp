// Stands in for powershell.exe, w32tm.exe and wevtutil.exe on a simulated Windows computer: answers
// each invocation from the `commands` of the machine.json that SORREL_MACHINE names.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
#include "platform/posix/code_page.h"
#include "platform/simulated/machine_file.h"

namespace {

using Json = nlohmann::ordered_json;
using sorrel::standin::Invocation;

constexpr const char* kNoAnswer = "no answer for this command on the simulated computer\n";

struct Failure {
  std::string message;
};

void write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

// One JSON line per invocation, written with one append so that parallel runs do not interleave.
void log_invocation(const Invocation& invocation) {
  const char* log = std::getenv("SORREL_STANDIN_LOG");
  if (!log || !*log) return;
  const Json line = {{"program", invocation.program}, {"args", invocation.args}};
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  write_all(fd, line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
  ::close(fd);
}

std::string read_machine_file(const std::string& folder, const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(folder) / relative;
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw Failure{"cannot read " + path.string()};
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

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
    bytes = read_machine_file(folder, from->get<std::string>());
  }
  const std::string& target = invocation.args[index];
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  if (!out) throw Failure{"cannot write " + target};
}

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
  const char* state = std::getenv("SORREL_STANDIN_STATE");
  if (!state || !*state) return 0;
  const int fd = ::open(state, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw Failure{std::string("cannot open the answer state ") + state};
  ::flock(fd, LOCK_EX);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  Json counts = Json::parse(text, nullptr, false);
  if (!counts.is_object()) counts = Json::object();
  const std::string key = std::to_string(index);
  const std::size_t turn = counts.value(key, std::size_t{0});
  counts[key] = turn + 1;
  const std::string updated = counts.dump();
  if (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) write_all(fd, updated);
  ::close(fd);
  return turn;
}

// The answer of `entry`: the entry itself, or, for an answer sequence, its turn's item (the last
// one repeats).
const Json& pick_answer(const Json& commands, const Json& entry) {
  const auto sequence = entry.find("answers");
  if (sequence == entry.end() || sequence->is_null()) return entry;
  if (!sequence->is_array() || sequence->empty()) throw Failure{"answers must be a non-empty list"};
  std::size_t index = 0;
  while (&commands[index] != &entry) ++index;
  const std::size_t turn = std::min(next_turn(index), sequence->size() - 1);
  const Json& item = (*sequence)[turn];
  if (!item.is_object()) throw Failure{"each item of answers must be an object"};
  return item;
}

int answer(const Invocation& invocation) {
  const char* machine_dir = std::getenv("SORREL_MACHINE");
  if (!machine_dir || !*machine_dir) throw Failure{"SORREL_MACHINE is not set"};
  const auto machine = sorrel::platform::load_machine_description(machine_dir);

  const Json* entry = nullptr;
  try {
    entry = sorrel::standin::find_answer(machine.commands, invocation);
  } catch (const std::exception& error) {
    throw Failure{std::string("machine.json commands: ") + error.what()};
  }
  if (!entry) {
    write_all(2, sorrel::platform::encode_code_page(kNoAnswer, machine.ansi_code_page));
    return 1;
  }
  entry = &pick_answer(machine.commands, *entry);

  if (const auto delay = entry->find("delay_ms"); delay != entry->end() && delay->is_number_integer()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay->get<std::int64_t>()));
  }
  if (const auto request = entry->find("writes_file"); request != entry->end() && !request->is_null()) {
    write_requested_file(*request, invocation, machine.folder);
  }

  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string out = sorrel::standin::substitute_now(text_member(*entry, "stdout"), now);
  const std::string err = sorrel::standin::substitute_now(text_member(*entry, "stderr"), now);
  write_all(1, sorrel::platform::encode_code_page(out, machine.ansi_code_page));
  write_all(2, sorrel::platform::encode_code_page(err, machine.ansi_code_page));

  int exit_code = 0;
  if (const auto code = entry->find("exit_code"); code != entry->end()) {
    if (!code->is_number_integer()) throw Failure{"exit_code must be a whole number"};
    exit_code = code->get<int>();
  }
  return exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  Invocation invocation;
  invocation.program = sorrel::to_lower_ascii(std::filesystem::path(argc > 0 ? argv[0] : "").filename().string());
  invocation.args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (invocation.program != "powershell.exe" && invocation.program != "w32tm.exe" &&
      invocation.program != "wevtutil.exe") {
    std::cerr << "sorrel-standin: start me as powershell.exe, w32tm.exe or wevtutil.exe\n";
    return 2;
  }
  log_invocation(invocation);
  try {
    return answer(invocation);
  } catch (const Failure& failure) {
    std::cerr << invocation.program << " (simulated): " << failure.message << '\n';
  } catch (const std::exception& error) {
    std::cerr << invocation.program << " (simulated): " << error.what() << '\n';
  }
  return 1;
}
