/*
 * Runs one program until it ends or times out and returns its exit code and decoded output.
 * run_process prepares path, arguments and environment before the fork; the child then wires up
 * its descriptors and calls execve, while the parent waits on a status pipe that tells whether
 * this worked. After that one loop polls both output pipes, so a child filling one cannot block
 * while the parent waits on the other, and enforces the deadline. Failed starts and time-outs come
 * back as outcomes in the CommandResult.
 */
#include "platform/posix/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "common/text.h"
#include "platform/code_page.h"

extern char** environ;

namespace sorrel::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Sole owner of a descriptor, with -1 for none. Copying is deleted because two owners would close
// the same number twice, and the second close could hit a descriptor opened meanwhile.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read_end;
  Fd write_end;
};

bool open_pipe(Pipe& pipe) {
  int fds[2];
  // Close-on-exec keeps the pipe ends out of the program started here. The child's outputs survive
  // because dup2 clears the flag on the copies.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read_end.reset(fds[0]);
  pipe.write_end.reset(fds[1]);
  return true;
}

std::string error_text(int error) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text;
}

// A name without a slash is looked up on PATH, as a shell would; done before fork because the
// child may not allocate.
std::string resolve_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The bound is inclusive so that a trailing colon still yields its empty entry. "a::b" is tried
  // as "a", "." and "b": start moves 0, 2, 3 and then 5, which is past the size of 4.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    // An empty entry means the current folder.
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    const std::string candidate = folder + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return program;
}

std::vector<std::string> child_environment(const ProcessRequest& request) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : request.extra_environment) {
      // The '=' must follow the name directly, so an extra PATH replaces "PATH=/bin" but leaves
      // "PATHEXT=x" alone.
      if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') replaced = true;
    }
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : request.extra_environment) entries.push_back(name + "=" + value);
  return entries;
}

// Builds the null-terminated array execve expects. The pointers lead into the strings themselves,
// so `texts` must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const char* path, char* const* argv, char* const* envp, int out_fd, int err_fd,
                             int status_fd) {
  ::setpgid(0, 0);
  // A blocked-signal mask and an ignored SIGPIPE both survive exec, so the program would otherwise
  // inherit the parent's settings.
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0 || ::dup2(null_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) {
    const int error = errno;
    [[maybe_unused]] auto written = ::write(status_fd, &error, sizeof error);
    ::_exit(127);
  }
  ::execve(path, argv, envp);
  // Saved at once, since the write below may change errno. The parent reads this number from the
  // status pipe and turns it into the message.
  const int error = errno;
  [[maybe_unused]] auto written = ::write(status_fd, &error, sizeof error);
  ::_exit(127);
}

CommandResult failed(const std::string& message) {
  CommandResult result;
  result.outcome = CommandOutcome::failed_to_start;
  result.message = message;
  return result;
}

int wait_status_to_exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a child killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The group kill reaches helpers the child started; the second kill covers a child that is not
// leading its group. The wait then removes the zombie and is repeated when a signal interrupts it.
// The child must not have been reaped before, or its pid could belong to another process.
void kill_group_and_reap(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

CommandResult run_process(const ProcessRequest& request) {
  std::string path = resolve_program(request.program);
  std::vector<std::string> argv_texts;
  argv_texts.push_back(request.program);
  argv_texts.insert(argv_texts.end(), request.args.begin(), request.args.end());
  std::vector<std::string> env_texts = child_environment(request);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);

  Pipe out, err, status;
  if (!open_pipe(out) || !open_pipe(err) || !open_pipe(status)) return failed(error_text(errno));

  const auto start = SteadyClock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return failed(error_text(errno));
  if (pid == 0)
    exec_child(path.c_str(), argv.data(), envp.data(), out.write_end.get(), err.write_end.get(),
               status.write_end.get());

  // Both sides set the group, so a kill of the group right after fork cannot miss the child.
  ::setpgid(pid, pid);
  // The parent's copies of the write ends must go, or the reads below would never see end of file.
  out.write_end.reset();
  err.write_end.reset();
  status.write_end.reset();

  // The status pipe closes on a successful exec; an errno arrives when it failed.
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(status.read_end.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  // A full int means exec failed, and the child is reaped here. Zero bytes mean the pipe was
  // closed by a successful exec.
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    int ignored = 0;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    return failed(error_text(exec_error));
  }

  // Counted from before the fork, so the wait for exec is included. With 30 seconds and a scale of
  // 0.01 the deadline lies 300 ms after the start; negative values count as 0.
  const auto deadline = start + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(
                                    std::max(request.timeout_seconds, 0) * std::max(request.timeout_scale, 0.0)));
  std::array<std::string, 2> captured;
  std::array<int, 2> fds{out.read_end.get(), err.read_end.get()};
  bool exited = false;
  int exit_status = 0;
  // Ends only when both pipes have reached their end and the child is reaped. A helper that still
  // holds a pipe therefore keeps the loop going until the deadline.
  while (true) {
    const bool pipes_open = fds[0] >= 0 || fds[1] >= 0;
    if (!pipes_open && !exited) {
      // The child closed its outputs but still runs: poll for its end.
      const pid_t done = ::waitpid(pid, &exit_status, WNOHANG);
      if (done == pid) exited = true;
    }
    if (!pipes_open && exited) break;

    const auto now = SteadyClock::now();
    if (now >= deadline) {
      kill_group_and_reap(pid);
      CommandResult result;
      result.outcome = CommandOutcome::timed_out;
      result.message = timed_out_message(request.program, request.args, request.timeout_seconds);
      return result;
    }
    // The cast cuts off fractions, so 0.4 ms left would become a wait of 0 and a busy loop; the
    // added 1 prevents that.
    auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    if (!pipes_open) wait_ms = std::min<long long>(wait_ms, 10);

    std::array<pollfd, 2> polled{};
    nfds_t count = 0;
    std::array<int, 2> index_of{};
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0) continue;
      polled[count] = pollfd{fds[i], POLLIN, 0};
      // Closed streams are left out of the poll list, so positions shift: once stdout has ended,
      // stderr sits at polled[0] and index_of[0] is 1.
      index_of[count] = i;
      ++count;
    }
    if (count == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      continue;
    }
    const int ready = ::poll(polled.data(), count, static_cast<int>(std::min<long long>(wait_ms, 1000000)));
    if (ready < 0 && errno != EINTR) {
      kill_group_and_reap(pid);
      return failed(error_text(errno));
    }
    for (nfds_t k = 0; ready > 0 && k < count; ++k) {
      if (polled[k].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(polled[k].fd, buffer, sizeof buffer);
      const int i = index_of[k];
      if (n > 0) {
        captured[i].append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Only marks the stream as finished; the Fd in its Pipe still owns the descriptor and
        // closes it on return.
        fds[i] = -1;
      }
    }
  }

  CommandResult result;
  result.outcome = CommandOutcome::exited;
  result.exit_code = wait_status_to_exit_code(exit_status);
  // Decoded only once complete, because a multi-byte character may be split between two reads.
  result.stdout_text = normalize_line_ends(decode_code_page(captured[0], request.code_page));
  result.stderr_text = normalize_line_ends(decode_code_page(captured[1], request.code_page));
  return result;
}

CommandResult PosixCommandRunner::run_hidden(const std::string& program, const std::vector<std::string>& args,
                                             int timeout_seconds) const {
  ProcessRequest request;
  request.program = program;
  request.args = args;
  request.timeout_seconds = timeout_seconds;
  request.code_page = code_page_;
  return run_process(request);
}

}  // namespace sorrel::platform
