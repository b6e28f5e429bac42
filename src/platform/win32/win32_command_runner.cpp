#include "platform/win32/win32_command_runner.h"

#include <windows.h>

#include <chrono>
#include <mutex>
#include <utility>

#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace sorrel::platform::win32 {
namespace {

// Closes a kernel handle when it leaves scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }

  HANDLE get() const { return handle_; }
  HANDLE* put() {
    reset();
    return &handle_;
  }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Reads one pipe to its end on a thread of its own, so that a child filling the other pipe never blocks.
struct PipeReader {
  HANDLE pipe = nullptr;
  std::string bytes;

  static DWORD WINAPI run(void* self) {
    auto* reader = static_cast<PipeReader*>(self);
    char buffer[16384];
    DWORD got = 0;
    while (ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) reader->bytes.append(buffer, got);
    return 0;
  }
};

// Child ends of the pipes are inheritable only between their creation and CreateProcessW; serialising that
// window keeps a child started by another thread from inheriting them and holding our pipes open.
std::mutex& inheritance_mutex() {
  static std::mutex mutex;
  return mutex;
}

CommandResult failed_to_start(DWORD code) {
  CommandResult result;
  result.outcome = CommandOutcome::failed_to_start;
  result.message = system_error_text(code);
  return result;
}

struct StartedProcess {
  Handle process;
  Handle job;
  Handle stdout_read;
  Handle stderr_read;
};

// Starts the program suspended, puts it in a job that ends the whole tree, then lets it run.
// Returns the Win32 error code on failure.
DWORD start_process(const std::string& program, const std::vector<std::string>& args, StartedProcess& started) {
  started.job.reset(CreateJobObjectW(nullptr, nullptr));
  if (!started.job) return GetLastError();
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(started.job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);

  std::wstring application = to_wide(program);
  std::wstring command_line = to_wide(build_windows_command_line(program, args));

  std::lock_guard lock(inheritance_mutex());
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle stdout_write;
  Handle stderr_write;
  if (!CreatePipe(started.stdout_read.put(), stdout_write.put(), &inheritable, 0) ||
      !CreatePipe(started.stderr_read.put(), stderr_write.put(), &inheritable, 0)) {
    return GetLastError();
  }
  SetHandleInformation(started.stdout_read.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(started.stderr_read.get(), HANDLE_FLAG_INHERIT, 0);
  Handle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!null_input) return GetLastError();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input.get();
  startup.hStdOutput = stdout_write.get();
  startup.hStdError = stderr_write.get();
  PROCESS_INFORMATION info{};
  // The application name is given on its own, so a path with blanks is never searched piece by piece.
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                      &info)) {
    return GetLastError();
  }
  started.process.reset(info.hProcess);
  Handle thread(info.hThread);
  if (!AssignProcessToJobObject(started.job.get(), info.hProcess)) {
    const DWORD code = GetLastError();
    TerminateProcess(info.hProcess, 1);
    return code;
  }
  ResumeThread(info.hThread);
  return ERROR_SUCCESS;
}

class Win32CommandRunner final : public CommandRunner {
 public:
  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeout_seconds, 0));
    StartedProcess started;
    if (const DWORD code = start_process(program, args, started); code != ERROR_SUCCESS) return failed_to_start(code);

    PipeReader out_reader{started.stdout_read.get(), {}};
    PipeReader err_reader{started.stderr_read.get(), {}};
    Handle out_thread(CreateThread(nullptr, 0, &PipeReader::run, &out_reader, 0, nullptr));
    Handle err_thread(CreateThread(nullptr, 0, &PipeReader::run, &err_reader, 0, nullptr));
    if (!out_thread || !err_thread) {
      const DWORD code = GetLastError();
      finish_after_time_out(started, out_thread, err_thread);
      return failed_to_start(code);
    }

    // Done when the process has exited and both pipes are at their end.
    const HANDLE waited[] = {started.process.get(), out_thread.get(), err_thread.get()};
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const DWORD wait =
        WaitForMultipleObjects(3, waited, TRUE, static_cast<DWORD>(std::max<long long>(remaining.count(), 0)));
    if (wait == WAIT_TIMEOUT || wait == WAIT_FAILED) {
      finish_after_time_out(started, out_thread, err_thread);
      CommandResult result;
      result.outcome = CommandOutcome::timed_out;
      result.message = timed_out_message(program, args, timeout_seconds);
      return result;
    }

    DWORD exit_code = 0;
    GetExitCodeProcess(started.process.get(), &exit_code);
    CommandResult result;
    result.outcome = CommandOutcome::exited;
    result.exit_code = exit_code;  // unsigned: 3221225477, not -1073741819
    result.stdout_text = sorrel::normalize_line_ends(ansi_to_utf8(out_reader.bytes));
    result.stderr_text = sorrel::normalize_line_ends(ansi_to_utf8(err_reader.bytes));
    return result;
  }

 private:
  // Ends the whole tree, which closes the pipes and lets the readers finish; a reader whose pipe is still held
  // by a process outside the job is cancelled.
  static void finish_after_time_out(StartedProcess& started, const Handle& out_thread, const Handle& err_thread) {
    TerminateJobObject(started.job.get(), 1);
    for (const Handle* thread : {&out_thread, &err_thread}) {
      if (!*thread) continue;
      if (WaitForSingleObject(thread->get(), 5000) == WAIT_TIMEOUT) CancelSynchronousIo(thread->get());
      WaitForSingleObject(thread->get(), INFINITE);
    }
  }
};

}  // namespace

std::shared_ptr<const CommandRunner> make_command_runner() { return std::make_shared<Win32CommandRunner>(); }

}  // namespace sorrel::platform::win32
