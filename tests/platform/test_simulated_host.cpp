/*
 * Builds simulated computers from temporary machine folders and checks the answers they give
 * through Host and SystemFacts. A test usually writes machine.json first and then calls host(),
 * which loads the folder, so bad descriptions are expected to fail at that call. Later tests pass
 * the simulated facts to the tool path functions to check which system folder they choose and how
 * they word failures. Some tests change SORREL_MACHINE or SORREL_STANDIN_ROOT, which belong to the
 * whole process, and put them back or clear them before they end.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "diagnostics/tool_paths.h"
#include "platform/simulated/simulated_facts.h"
#include "support/case_printing.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

using testing::TempMachine;

TEST(SimulatedFacts, DefaultsWithoutMachineJson) {
  TempMachine machine;
  // The host is kept in a local because facts is only a reference to an object reached through it.
  const Host host = machine.host();
  const SystemFacts& facts = *host.facts;
  EXPECT_EQ(facts.computer_name(), "SIMULATED-PC");
  EXPECT_TRUE(facts.is_user_an_admin());
  // An unset variable gives no value at all, which callers can tell apart from an empty string.
  EXPECT_FALSE(facts.environment_variable("ProgramData"));
  EXPECT_EQ(facts.time_zone().standard_name, "Coordinated Universal Time");
  EXPECT_FALSE(facts.time_zone().daylight_in_effect);
  EXPECT_EQ(facts.processor_description(), "");
  const auto proxy = facts.winhttp_default_proxy();
  ASSERT_TRUE(proxy);
  // In WinHTTP, access type 1 means no proxy, so both strings are absent and not merely empty.
  EXPECT_EQ(proxy->access_type, 1u);
  EXPECT_FALSE(proxy->proxy);
  EXPECT_FALSE(proxy->proxy_bypass);
  EXPECT_FALSE(is_running_under_emulation(facts));
  // Without registry.reg the registry is empty.
  EXPECT_THROW(host.registry->open(RegistryRoot::local_machine, "SOFTWARE"), RegistryError);
}

TEST(SimulatedFacts, AnswersFromMachineJsonWithTheFolderSubstituted) {
  TempMachine machine;
  machine.machine_json(R"({
    "computer_name": "LAPTOP-1",
    "environment": {"ProgramData": "${MACHINE}/ProgramData", "USERNAME": "jsmith"},
    "administrator": false,
    "time_zone": {"standard_name": "W. Europe Standard Time", "daylight_name": "W. Europe Daylight Time",
                  "daylight_in_effect": true},
    "processor": "Intel(R) Core(TM) i7",
    "winhttp_proxy": {"access_type": 3, "proxy": "proxy:8080", "proxy_bypass": "<local>"},
    "commands": []})");
  const Host host = machine.host();
  const SystemFacts& facts = *host.facts;
  EXPECT_EQ(facts.computer_name(), "LAPTOP-1");
  // The file spells the name ProgramData and the lookup uses capitals: names are matched without
  // regard to case, as on Windows. ${MACHINE} has become the path of the temporary folder.
  EXPECT_EQ(*facts.environment_variable("PROGRAMDATA"), machine.folder().string() + "/ProgramData");
  EXPECT_EQ(*facts.environment_variable("username"), "jsmith");
  EXPECT_FALSE(facts.environment_variable("USERDOMAIN"));
  EXPECT_FALSE(facts.is_user_an_admin());
  EXPECT_EQ(facts.time_zone().daylight_name, "W. Europe Daylight Time");
  EXPECT_TRUE(facts.time_zone().daylight_in_effect);
  EXPECT_EQ(facts.processor_description(), "Intel(R) Core(TM) i7");
  // Access type 3 is WinHTTP's named proxy, the kind that comes with a proxy string and a bypass
  // list.
  EXPECT_EQ(facts.winhttp_default_proxy()->access_type, 3u);
  EXPECT_EQ(*facts.winhttp_default_proxy()->proxy, "proxy:8080");
  EXPECT_EQ(*facts.winhttp_default_proxy()->proxy_bypass, "<local>");
}

TEST(SimulatedFacts, NullProxyMeansTheCallFails) {
  TempMachine machine;
  // An explicit null differs from leaving the entry out: without the entry the call succeeds and
  // reports no proxy, while null makes it give no answer.
  machine.machine_json(R"({"winhttp_proxy": null})");
  EXPECT_FALSE(machine.host().facts->winhttp_default_proxy());
}

TEST(SimulatedHost, AMachineFolderWhenGivenElseTheDefaultComputer) {
  TempMachine machine;
  machine.machine_json(R"({"computer_name": "FOLDER-PC"})");
  // The rest needs a build that can load machine folders, so the test stops here on any other.
  ASSERT_TRUE(supports_machine_folders());
  EXPECT_EQ(make_host_for(machine.folder().string()).facts->computer_name(), "FOLDER-PC");
  const char* before = std::getenv("SORREL_MACHINE");
  // The text is copied because setenv may invalidate the pointer that getenv returned. The
  // optional keeps unset apart from set but empty, so the old state can be restored exactly.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("SORREL_MACHINE", machine.folder().c_str(), 1);
  // With no folder given, the choice falls to SORREL_MACHINE, which now names the same folder.
  EXPECT_EQ(make_host_for(std::nullopt).facts->computer_name(), "FOLDER-PC");
  // Other tests in this process can read the variable too. The check above is an EXPECT, so a
  // mismatch there still reaches this restore.
  if (saved) {
    ::setenv("SORREL_MACHINE", saved->c_str(), 1);
  } else {
    ::unsetenv("SORREL_MACHINE");
  }
}

TEST(SimulatedFacts, DeclinedElevationPromptFails) {
  TempMachine machine;
  machine.machine_json(R"({"administrator": false, "elevation_prompt": "decline"})");
  // A declined prompt is reported by the return value and not by an exception.
  EXPECT_FALSE(machine.host().facts->relaunch_elevated("--elevated-request"));
}

struct BadMachineCase {
  const char* json;
  const char* message_part;
};
SORREL_PRINT_CASE_AS(BadMachineCase, ::testing::PrintToString(c.json))

class BadMachineJson : public ::testing::TestWithParam<BadMachineCase> {};

TEST_P(BadMachineJson, IsReportedClearly) {
  TempMachine machine;
  // Writing the file stays outside the try block, so the error that is checked can come only from
  // loading it in host().
  machine.machine_json(GetParam().json);
  try {
    machine.host();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message_part), std::string::npos) << error.what();
  }
}

// Entries are counted from 1, so a bad pattern in the second command is reported as entry 2. In
// that case "ok" compiles and the reversed range "[z-a]" does not, and the message quotes just the
// failing pattern. Patterns are checked while loading, before any command runs.
INSTANTIATE_TEST_SUITE_P(Cases, BadMachineJson,
                         ::testing::Values(BadMachineCase{"{", "not valid JSON"},
                                           // A number no double holds is refused by the parser apart.
                                           BadMachineCase{R"({"administrator": 7E777})",
                                                          "not valid JSON: [json.exception.out_of_range.406] number "
                                                          "overflow parsing '7E777'"},
                                           BadMachineCase{R"({"administrator": "yes"})", "administrator must be"},
                                           BadMachineCase{R"({"ansi_code_page": 4242})", "ansi_code_page 4242"},
                                           BadMachineCase{R"({"elevation_prompt": "maybe"})", "elevation_prompt"},
                                           BadMachineCase{R"({"registry_faults": [{"key": "HKEY_USERS\\x",
                                                            "operation": "delete"}]})",
                                                          "unknown registry fault operation"},
                                           BadMachineCase{R"({"commands": [{"program": "powershell.exe",
                                                            "command_pattern": "Get-(Item"}]})",
                                                          "commands entry 1: command_pattern \"Get-(Item\" does not "
                                                          "compile: missing closing parenthesis"},
                                           BadMachineCase{R"({"commands": [{"program": "w32tm.exe", "args": []},
                                                            {"program": "w32tm.exe", "args_pattern": ["ok", "[z-a]"]}]})",
                                                          "commands entry 2: args_pattern \"[z-a]\" does not compile"},
                                           BadMachineCase{R"({"commands": [{"program": "w32tm.exe",
                                                            "args_pattern": "/query"}]})",
                                                          "args_pattern must be a list"},
                                           BadMachineCase{R"({"commands": ["powershell.exe"]})",
                                                          "commands entry 1 must be an object"}));

// Values of machine.json are copied and substituted recursively: a file nested a hundred thousand
// levels deep is refused before that, while the few levels a computer needs still load.
TEST(SimulatedHost, DeeplyNestedMachineJsonIsRefused) {
  // The brackets sit inside the outer object, the commands list and the entry, which add three
  // levels of their own.
  const auto nested = [](int depth) {
    return R"({"commands": [{"program": "w32tm.exe", "args": [], "extra": )" + std::string(depth, '[') +
           std::string(depth, ']') + "}]}";
  };
  TempMachine shallow;
  // 90 brackets make 93 levels, just under the limit of 100.
  shallow.machine_json(nested(90));
  EXPECT_NO_THROW(shallow.host());
  TempMachine deep;
  deep.machine_json(nested(100000));
  try {
    deep.host();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("is not valid: nested deeper than 100 levels"), std::string::npos)
        << error.what();
  }
}

TEST(SimulatedHost, MissingFolderIsReported) {
  // A folder that does not exist is an error, unlike an existing folder without machine.json,
  // which gives the default computer.
  EXPECT_THROW(make_simulated_host("/nonexistent/machine/folder"), std::runtime_error);
}

TEST(SimulatedHost, DefaultMachineIsTheVariableOrTheDemo) {
  const char* saved = std::getenv("SORREL_MACHINE");
  // After the variable is changed, saved serves only as a test for null; the text to restore comes
  // from this copy.
  const std::string previous = saved ? saved : "";
  ::unsetenv("SORREL_MACHINE");
  // A copy of the demo made for this process under the build folder, the same on every call.
  const std::string copy = default_machine_dir();
  EXPECT_EQ(default_machine_dir(), copy);
  // Naming the copy after the process id keeps test processes that run at the same time out of
  // each other's files.
  EXPECT_EQ(std::filesystem::path(copy).filename(), std::to_string(::getpid()));
  EXPECT_EQ(std::filesystem::path(copy).parent_path().filename(), "demo-machine");
  const std::filesystem::path demo = std::filesystem::path(SORREL_SOURCE_DIR) / "machines" / "demo";
  // Both files are opened in binary mode and compared whole, so even a changed line end in the
  // copy would show.
  for (const char* file : {"machine.json", "registry.reg"}) {
    std::ifstream copied(std::filesystem::path(copy) / file, std::ios::binary);
    std::ifstream original(demo / file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}),
              std::string(std::istreambuf_iterator<char>(original), {}))
        << file;
  }
  ::setenv("SORREL_MACHINE", "/some/where", 1);
  // The variable's value is returned as it stands; this path does not need to exist.
  EXPECT_EQ(default_machine_dir(), "/some/where");
  if (saved) {
    ::setenv("SORREL_MACHINE", previous.c_str(), 1);
  } else {
    ::unsetenv("SORREL_MACHINE");
  }
}

// Tool paths and the emulation test, decided on the simulated computer's answers.
struct EmulationCase {
  // JSON text that the test pastes in as the value of "emulation", so it must be a complete
  // object.
  const char* emulation;
  const char* expected_system32;  // relative to the stand-in root; empty when resolution fails
  // The whole error text, compared exactly. An empty string means that the paths resolve.
  const char* failure;
};
SORREL_PRINT_CASE_AS(EmulationCase, ::testing::PrintToString(c.emulation))

class ToolPathsOnSimulatedFacts : public ::testing::TestWithParam<EmulationCase> {};

TEST_P(ToolPathsOnSimulatedFacts, FollowTheEmulationAnswers) {
  TempMachine machine;
  machine.machine_json(std::string(R"({"emulation": )") + GetParam().emulation + "}");
  const Host host = machine.host();
  // Looks at the first character, so this branch runs only for cases that name a failure. It
  // returns before the path checks, which is why their expected folder is left empty.
  if (*GetParam().failure) {
    try {
      resolve_tool_paths(*host.facts);
      FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), GetParam().failure);
    }
    return;
  }
  const ToolPaths paths = resolve_tool_paths(*host.facts);
  const std::string root = standin_root();
  // The expected folder is relative, so the root is put in front. The tool paths below are then
  // compared with system32 itself, which ties all of them to the same folder.
  EXPECT_EQ(paths.system32, root + GetParam().expected_system32);
  EXPECT_EQ(paths.powershell, paths.system32 + "/WindowsPowerShell/v1.0/powershell.exe");
  EXPECT_EQ(paths.w32tm, paths.system32 + "/w32tm.exe");
  EXPECT_EQ(paths.wevtutil, paths.system32 + "/wevtutil.exe");
  // Both folders lead to the stand-in tools.
  EXPECT_TRUE(std::filesystem::exists(paths.powershell)) << paths.powershell;
}

// IsWow64Process2 reports process machine 0 for a process that is not under WOW64, and 332 is
// 0x14C, 32-bit x86. Windows redirects System32 for such a process, so it has to use Sysnative to
// reach the native folder. The cases without the newer function take the same decision from the
// older call's yes or no.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolPathsOnSimulatedFacts,
    ::testing::Values(EmulationCase{R"({"process_machine": 0})", "/Windows/System32", ""},
                      EmulationCase{R"({"process_machine": 332})", "/Windows/Sysnative", ""},
                      EmulationCase{R"({"has_IsWow64Process2": false, "wow64": true})", "/Windows/Sysnative", ""},
                      EmulationCase{R"({"has_IsWow64Process2": false, "wow64": false})", "/Windows/System32", ""},
                      // The newer call decides when present, whatever the older one would say.
                      EmulationCase{R"({"process_machine": 0, "wow64": true})", "/Windows/System32", ""},
                      EmulationCase{R"({"fails": true})", "", "IsWow64Process2 failed (return value: 0)"},
                      EmulationCase{R"({"has_IsWow64Process2": false, "fails": true})", "",
                                    "IsWow64Process failed (return value: 0)"}));

TEST(ToolPathsOnSimulatedFacts, TooLongSystemFolderFailsWithTheCallsAnswer) {
  TempMachine machine;
  // The slash and 250 letters make the 251 characters used in the sum below. With the folder
  // added, the path no longer fits the usual 260-character Windows path buffer, and the call
  // answers with the size it needs.
  const std::string root = "/" + std::string(250, 'r');
  ::setenv("SORREL_STANDIN_ROOT", root.c_str(), 1);
  const Host host = machine.host();
  try {
    get_system32(*host.facts);
    // ADD_FAILURE lets the test run on to the unsetenv at the end. FAIL would return here and
    // leave the long root set for later tests.
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    // 251 + "/Windows/System32" (17) + the NUL.
    EXPECT_STREQ(error.what(), "GetSystemDirectoryW failed (return value: 269)");
  }
  ::unsetenv("SORREL_STANDIN_ROOT");
}

// Only the Windows folder fails: a double that passes every other answer through.
class FailingWindowsDirectory : public SimulatedFacts {
 public:
  using SimulatedFacts::SimulatedFacts;
  // A length of 0 with no text is how GetWindowsDirectoryW reports failure.
  DirectoryAnswer get_windows_directory(unsigned) const override { return DirectoryAnswer{0, ""}; }
};

TEST(ToolPathsOnSimulatedFacts, WindowsFolderFailureUnderEmulation) {
  TempMachine machine;
  // Under emulation get_system32 needs the Windows folder to form the Sysnative path, so the
  // overridden answer comes into play.
  machine.machine_json(R"({"emulation": {"process_machine": 332}})");
  // The double is built straight from the loaded description, because machine.host() would supply
  // its own facts object.
  const FailingWindowsDirectory facts(load_machine_description(machine.folder().string()));
  try {
    get_system32(facts);
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "GetWindowsDirectoryW failed (return value: 0)");
  }
}

}  // namespace
}  // namespace sorrel::platform
