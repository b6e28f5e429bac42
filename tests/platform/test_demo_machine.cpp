/*
 * Runs the demo computer's folder through the simulated host and checks that the registry, files
 * and commands a diagnosis needs give usable answers. Each test gets a new host and the tool paths
 * resolved from that host's facts, then opens keys or runs commands through them. Commands that
 * write files are pointed at a temporary folder, which keeps their output out of the demo folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "diagnostics/registry_values.h"
#include "diagnostics/tool_paths.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

const std::string kDemo = std::string(SORREL_SOURCE_DIR) + "/machines/demo";

class DemoMachine : public ::testing::Test {
 protected:
  Host host_ = make_simulated_host(kDemo);
  // Members are initialized in the order of their declaration, so host_ must stay above tools_,
  // which reads its facts.
  ToolPaths tools_ = resolve_tool_paths(*host_.facts);
};

TEST_F(DemoMachine, HoldsTheInstalledProduct) {
  const auto product = host_.registry->open(RegistryRoot::local_machine, "SOFTWARE\\Sorrel Security\\SorrelCredProv");
  EXPECT_EQ(read_reg_value(*product, "Host"), "api-4f7c21d9.sorrelsecurity.example");
  EXPECT_EQ(read_reg_value(*product, "Debug"), 1u);
  EXPECT_EQ(read_reg_value(*product, "Exclusions"),
            nlohmann::ordered_json::parse(R"(["Administrator", "breakglass"])"));
  // The variable in the path is expected unexpanded, as it is stored; the file itself is looked up
  // below through the ProgramData of the simulated computer.
  EXPECT_EQ(read_reg_value(*product, "LogFile"), "%ProgramData%\\Sorrel Security\\sorrel.log");
  const auto providers =
      host_.registry->open(RegistryRoot::local_machine,
                           "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential Providers");
  // A lower bound, so that providers can be added to the demo registry without a change here.
  EXPECT_GE(providers->subkey_count(), 10u);
  const auto logs = *host_.facts->environment_variable("ProgramData") + "/Sorrel Security";
  EXPECT_TRUE(std::filesystem::exists(logs + "/sorrel.log"));
}

TEST_F(DemoMachine, AnswersTheTimeServiceAndThePing) {
  const auto source = host_.commands->run_hidden(tools_.w32tm, {"/query", "/source"}, 10);
  ASSERT_EQ(source.outcome, CommandOutcome::exited);
  EXPECT_EQ(source.stdout_text, "time.windows.com,0x9\n");

  const std::string ping =
      "$r = Invoke-WebRequest -Uri 'https://api-4f7c21d9.sorrelsecurity.example/auth/v2/ping' -UseBasicParsing "
      "-TimeoutSec 10 -ErrorAction Stop; [PSCustomObject]@{ StatusCode = $r.StatusCode; Body = $r.Content } | "
      "ConvertTo-Json";
  const auto reply = host_.commands->run_hidden(tools_.powershell, {"-NoProfile", "-Command", ping}, 20);
  ASSERT_EQ(reply.outcome, CommandOutcome::exited);
  ASSERT_EQ(reply.exit_code, 0) << reply.stderr_text;
  const auto outer = nlohmann::json::parse(reply.stdout_text);
  EXPECT_EQ(outer["StatusCode"], 200);
  // Body is itself JSON text inside a JSON string, so it has to be parsed a second time.
  const auto body = nlohmann::json::parse(outer["Body"].get<std::string>());
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_EQ(body["stat"], "OK");
  // The reply's time is expected about 2 seconds behind this computer's clock, so it must be made
  // at run time; the 60 seconds of tolerance leave room for a slow run.
  EXPECT_NEAR(body["response"]["time"].get<double>(), now - 2, 60);
}

TEST_F(DemoMachine, ExportsEventLogsIntoTheNamedFile) {
  // Serves only as a folder that deletes itself at the end of the test; no host is made from it.
  testing::TempMachine run_folder;
  const auto target = run_folder.folder() / "application.evtx";
  const auto result =
      host_.commands->run_hidden(tools_.wevtutil,
                                 {"epl", "application", "/q:*[System[TimeCreated[timediff(@SystemTime) <= 3600000]]]",
                                  target.string(), "/overwrite:true"},
                                 60);
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
  // file_size throws when the file is missing, so this fails for an absent export as well as for
  // an empty one.
  EXPECT_GT(std::filesystem::file_size(target), 0u);
}

// A file that cannot be opened reads as empty text, with no error.
std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both trace tools write the computer's sample trace where their arguments say, netsh inside "tracefile=".
TEST_F(DemoMachine, StartsAndStopsANetworkTraceWithEitherTool) {
  testing::TempMachine run_folder;
  const std::string sample = read_whole(kDemo + "/Traces/NetworkTrace.etl");
  // Without this check a missing sample would equal a missing trace, and the comparisons at the
  // end would pass with nothing written.
  ASSERT_FALSE(sample.empty());
  const std::string pktmon = tools_.system32 + "/pktmon.exe";
  const std::string netsh = tools_.system32 + "/netsh.exe";
  // Both files have the same name, so each tool gets a folder of its own and cannot pass on the
  // other's output.
  const auto pktmon_file = run_folder.folder() / "pktmon" / "NetworkTrace.etl";
  const auto netsh_file = run_folder.folder() / "netsh" / "NetworkTrace.etl";
  std::filesystem::create_directories(pktmon_file.parent_path());
  std::filesystem::create_directories(netsh_file.parent_path());
  // The order matters: each tool is started and then stopped before the next one begins.
  const struct {
    std::string program;
    std::vector<std::string> args;
  } runs[] = {
      {pktmon,
       {"start", "--capture", "--file-name", pktmon_file.string(), "--file-size", "512", "--log-mode", "circular"}},
      {pktmon, {"stop"}},
      {netsh,
       {"trace", "start", "capture=yes", "report=disabled", "persistent=no", "filemode=circular", "overwrite=yes",
        "maxsize=512", "tracefile=" + netsh_file.string()}},
      {netsh, {"trace", "stop"}},
  };
  for (const auto& run : runs) {
    const auto result = host_.commands->run_hidden(run.program, run.args, 60);
    ASSERT_EQ(result.outcome, CommandOutcome::exited);
    EXPECT_EQ(result.exit_code, 0) << run.args[0] << " " << result.stderr_text;
  }
  // Compared only after both stops, so it makes no difference whether a tool writes its file at
  // the start or at the stop.
  EXPECT_EQ(read_whole(pktmon_file), sample);
  EXPECT_EQ(read_whole(netsh_file), sample);
}

}  // namespace
}  // namespace sorrel::platform
