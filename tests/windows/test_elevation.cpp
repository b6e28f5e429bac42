// Start-up's elevation step against the real Windows calls (IsUserAnAdmin, ShellExecuteW "runas",
// the UAC policy in the registry, MessageBoxW). Under Wine every user is an administrator; on
// Windows, run this suite elevated.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "controller/startup.h"
#include "platform/host.h"

namespace sorrel {
namespace {

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// The real computer, except that the user is a standard one.
class StandardUserFacts : public platform::SystemFacts {
 public:
  explicit StandardUserFacts(std::shared_ptr<const platform::SystemFacts> real) : real_(std::move(real)) {}
  bool is_user_an_admin() const override { return false; }
  bool relaunch_elevated(const std::string& parameters) const override {
    ++runas_calls;
    return real_->relaunch_elevated(parameters);
  }
  void show_error_box(const std::string& text, const std::string& caption) const override {
    real_->show_error_box(text, caption);
  }
  platform::DirectoryAnswer get_system_directory(unsigned size) const override {
    return real_->get_system_directory(size);
  }
  platform::DirectoryAnswer get_windows_directory(unsigned size) const override {
    return real_->get_windows_directory(size);
  }
  std::optional<platform::Wow64Process2Answer> is_wow64_process2() const override { return real_->is_wow64_process2(); }
  platform::Wow64ProcessAnswer is_wow64_process() const override { return real_->is_wow64_process(); }
  std::optional<platform::WinHttpProxyInfo> winhttp_default_proxy() const override {
    return real_->winhttp_default_proxy();
  }
  std::string computer_name() const override { return real_->computer_name(); }
  platform::TimeZoneNames time_zone() const override { return real_->time_zone(); }
  std::string processor_description() const override { return real_->processor_description(); }
  std::optional<std::string> environment_variable(const std::string& name) const override {
    return real_->environment_variable(name);
  }

  mutable std::atomic<int> runas_calls{0};

 private:
  std::shared_ptr<const platform::SystemFacts> real_;
};

// What a message box showed: its caption and its longest static text.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
};

BOOL CALLBACK longest_static_text(HWND child, LPARAM found) {
  wchar_t class_name[32] = {};
  GetClassNameW(child, class_name, 32);
  if (lstrcmpiW(class_name, L"Static") == 0) {
    wchar_t text[2048] = {};
    GetWindowTextW(child, text, 2048);
    auto* longest = reinterpret_cast<std::wstring*>(found);
    if (wcslen(text) > longest->size()) *longest = text;
  }
  return TRUE;
}

// Waits for this process's message box titled `caption`, reads it and presses OK.
std::optional<SeenBox> read_and_dismiss_box(const std::wstring& caption) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    if (HWND box = FindWindowW(L"#32770", caption.c_str())) {
      SeenBox seen{caption, {}};
      EnumChildWindows(box, longest_static_text, reinterpret_cast<LPARAM>(&seen.text));
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return seen;
    }
    Sleep(100);
  }
  return std::nullopt;
}

// Sets (or, with nullopt, deletes) one DWORD of the UAC policy key; gives the old state back on destruction.
class PolicyValue {
 public:
  PolicyValue(const wchar_t* name, std::optional<DWORD> value) : name_(name) {
    DWORD old = 0;
    DWORD size = sizeof(old);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, KEY, name_, RRF_RT_REG_DWORD, nullptr, &old, &size) == ERROR_SUCCESS) {
      old_ = old;
    }
    set(value);
  }
  ~PolicyValue() { set(old_); }
  PolicyValue(const PolicyValue&) = delete;
  PolicyValue& operator=(const PolicyValue&) = delete;

 private:
  static constexpr const wchar_t* KEY = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
  void set(std::optional<DWORD> value) const {
    if (value) {
      RegSetKeyValueW(HKEY_LOCAL_MACHINE, KEY, name_, REG_DWORD, &*value, sizeof(DWORD));
    } else {
      RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, KEY, name_);
    }
  }
  const wchar_t* name_;
  std::optional<DWORD> old_;
};

TEST(ElevationOnWindows, AnAdministratorGoesOnWithoutRelaunch) {
  const platform::Host host = platform::make_host();
  ASSERT_TRUE(host.facts->is_user_an_admin()) << "run this suite elevated";
  EXPECT_EQ(_handle_elevation(host, {}), ElevationOutcome::go_on);
  EXPECT_EQ(_handle_elevation(host, {ELEVATED_REQUEST_FLAG}), ElevationOutcome::go_on);
}

TEST(ElevationOnWindows, RunasStartsTheProgramAgainWithTheRequestFlag) {
  const std::filesystem::path mark =
      std::filesystem::temp_directory_path() / ("sorrel-elevation-" + std::to_string(GetCurrentProcessId()) + ".txt");
  std::filesystem::remove(mark);
  SetEnvironmentVariableW(L"SORREL_ELEVATION_MARK", mark.wstring().c_str());
  // Started directly: the tool's command runner ends a program's whole process tree with it.
  std::wstring command_line = L"\"" + std::filesystem::path(SORREL_ELEVATION_HELPER).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
  DWORD relaunched = 1;
  GetExitCodeProcess(info.hProcess, &relaunched);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(relaunched, 0u) << "Windows did not start the program again";
  for (int attempt = 0; attempt < 300 && !std::filesystem::exists(mark); ++attempt) Sleep(100);
  std::ifstream in(mark);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), std::string(ELEVATED_REQUEST_FLAG) + "\n");
  in.close();
  std::filesystem::remove(mark);
}

// A standard user in a process that was already relaunched: no second relaunch, and the message
// box names the cause the registry gives.
TEST(ElevationOnWindows, AStandardUserSeesTheMessageForTheUacPolicy) {
  struct Case {
    const char* name;
    std::optional<DWORD> enable_lua;
    std::optional<DWORD> consent_prompt_behavior_user;
    bool blocked;
  };
  const Case cases[] = {
      {"no policy values", std::nullopt, std::nullopt, false},
      {"UAC on", 1, 3, false},
      {"UAC off", 0, std::nullopt, true},
      {"standard users refused", 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PolicyValue lua(L"EnableLUA", c.enable_lua);
    const PolicyValue consent(L"ConsentPromptBehaviorUser", c.consent_prompt_behavior_user);
    platform::Host host = platform::make_host();
    auto facts = std::make_shared<StandardUserFacts>(host.facts);
    host.facts = facts;

    std::optional<SeenBox> seen;
    std::thread reader([&seen] { seen = read_and_dismiss_box(wide(ELEVATION_ERROR_TITLE)); });
    const ElevationOutcome outcome = _handle_elevation(host, {ELEVATED_REQUEST_FLAG});
    reader.join();

    EXPECT_EQ(outcome, ElevationOutcome::end_process);
    EXPECT_EQ(facts->runas_calls, 0);
    ASSERT_TRUE(seen.has_value()) << "no message box appeared";
    // The box may show its text with CR LF line ends.
    std::wstring text = seen->text;
    std::erase(text, L'\r');
    EXPECT_EQ(text, wide(elevation_error_text(c.blocked)));
  }
}

}  // namespace
}  // namespace sorrel
