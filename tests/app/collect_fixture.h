#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

// End-to-end runs of the real headless collector on a copy of a simulated computer.
namespace sorrel::testing {

struct CollectOutcome {
  int exit_code = -1;  // -1 when the collector did not exit normally (a crash)
  int killed_by = 0;   // the signal that ended it, if one did
  std::string out;     // standard output and standard error together
};

// Runs SorrelSupportCollect with `args`; `file_size_limit` (bytes) caps every file it writes, the way a
// full disk or a quota stops a write part-way.
inline CollectOutcome run_collect(const std::vector<std::string>& args,
                                  std::optional<rlim_t> file_size_limit = std::nullopt) {
  // Everything the child needs is made before the fork: it only calls async-signal-safe functions.
  std::vector<char*> argv{const_cast<char*>(SORREL_COLLECT_EXE)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
      const rlimit limit{*file_size_limit, *file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  CollectOutcome outcome;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = read(pipe_fds[0], buffer.data(), buffer.size())) > 0;) outcome.out.append(buffer.data(), n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.killed_by = WTERMSIG(status);
  return outcome;
}

// A copy of the demo computer that a test may change freely.
inline std::filesystem::path copy_demo_machine(const TempDir& dir) {
  const std::filesystem::path machine = dir.path() / "machine";
  std::filesystem::copy(std::filesystem::path(SORREL_SOURCE_DIR) / "machines" / "demo", machine,
                        std::filesystem::copy_options::recursive);
  return machine;
}

inline std::string read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The product's log folder inside a simulated computer.
inline const std::filesystem::path PRODUCT_LOGS = std::filesystem::path("ProgramData") / "Sorrel Security";

// Changes a simulated computer's machine.json in place, keeping the order of its keys.
inline void edit_machine_json(const std::filesystem::path& machine,
                              const std::function<void(nlohmann::ordered_json&)>& edit) {
  auto json = nlohmann::ordered_json::parse(read_file_bytes(machine / "machine.json"));
  edit(json);
  write_file_bytes(machine / "machine.json", json.dump(2));
}

// The entries of the ZIP archives and the files of the folders directly under `output`.
inline std::vector<std::filesystem::path> entries_of(const std::filesystem::path& output,
                                                     const std::string& extension) {
  std::vector<std::filesystem::path> found;
  if (!std::filesystem::is_directory(output)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(output)) {
    if (entry.path().extension() == extension) found.push_back(entry.path());
  }
  return found;
}

// Every entry of the archive unpacked into `into` (with the system's unzip).
inline bool unpack(const std::filesystem::path& archive, const std::filesystem::path& into) {
  const std::string command = "unzip -qq -o '" + archive.string() + "' -d '" + into.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Every regular file under `root`, with its bytes.
inline std::vector<std::pair<std::filesystem::path, std::string>> files_under(const std::filesystem::path& root) {
  std::vector<std::pair<std::filesystem::path, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.emplace_back(entry.path(), read_file_bytes(entry.path()));
  }
  return files;
}

}  // namespace sorrel::testing
