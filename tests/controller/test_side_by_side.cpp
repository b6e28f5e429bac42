#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/tool_paths.h"
#include "support/collection_fakes.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

// The collection side by side gives what the one after another gives: the same result lines and
// statuses, the same files in the same order; it never shows a step before it is done, and it runs
// at most four commands at once.
namespace sorrel {
namespace {

namespace fs = std::filesystem;
using testing::FakeProbes;
using testing::FakeWriter;
using testing::RecordingView;
using testing::TempDir;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every simulated computer of the repository: the bundled ones and the tests' own.
std::vector<fs::path> every_computer() {
  std::vector<fs::path> found;
  for (const fs::path& root : {fs::path(SORREL_SOURCE_DIR) / "machines", fs::path(SORREL_TEST_MACHINES)}) {
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::exists(entry.path() / "machine.json") || fs::exists(entry.path() / "registry.reg")) {
        found.push_back(entry.path());
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// What a run left for the user: the result lines and statuses shown, and the archive's entries (or,
// after a failure, the run folder's files) in their order, each with its bytes.
struct RunSeen {
  std::vector<std::string> lines;
  std::vector<std::string> statuses;
  std::vector<std::pair<std::string, std::string>> files;
  std::string steps;
};

// The end of `min` to `max` digits at `at` (as many as there are), or 0.
std::size_t digits_end(const std::string& text, std::size_t at, std::size_t min, std::size_t max) {
  std::size_t end = at;
  while (end < text.size() && end - at < max && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at >= min ? end : 0;
}

// Groups of digits (at least, at most) with one of `separators` between them; the end, or 0.
std::size_t groups_end(const std::string& text, std::size_t at,
                       std::initializer_list<std::pair<std::size_t, std::size_t>> widths,
                       std::initializer_list<std::string_view> separators) {
  auto separator = separators.begin();
  for (const auto& [min, max] : widths) {
    at = digits_end(text, at, min, max);
    if (at == 0) return 0;
    if (separator == separators.end()) break;
    if (at >= text.size() || separator->find(text[at]) == std::string_view::npos) return 0;
    ++at;
    ++separator;
  }
  return at;
}

std::size_t date_time_end(const std::string& text, std::size_t at) {
  std::size_t end =
      groups_end(text, at, {{1, 4}, {1, 2}, {1, 4}, {1, 2}, {2, 2}, {2, 2}}, {"/-", "/-", " T-", ":-", ":-"});
  if (end == 0) return 0;
  if (text.compare(end, 3, " AM") == 0 || text.compare(end, 3, " PM") == 0) end += 3;
  return end;
}

std::size_t time_end(const std::string& text, std::size_t at) {
  return groups_end(text, at, {{1, 2}, {2, 2}, {2, 2}}, {":", ":"});
}

// Times of day, dates and the run's own folder differ between two runs; nothing else may.
std::string masked(std::string text, const std::string& output) {
  for (std::size_t at; !output.empty() && (at = text.find(output)) != std::string::npos;) {
    text.replace(at, output.size(), "<output>");
  }
  // "03/07/2025 02:05:09 PM", "2026-12-15-10-00-00", "14:05:31" become "<time>". (By hand: GCC's
  // std::regex trips -Wmaybe-uninitialized in the sanitizer build.)
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = date_time_end(text, at);
    if (end == 0) end = time_end(text, at);
    if (end == 0) {
      out += text[at++];
      continue;
    }
    out += "<time>";
    at = end;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> archive_entries(const fs::path& archive, const std::string& output) {
  std::vector<std::pair<std::string, std::string>> entries;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    if (file != nullptr) {
      zip_fread(file, bytes.data(), stat.size);
      zip_fclose(file);
    }
    entries.emplace_back(stat.name, masked(bytes, output));
  }
  zip_close(zip);
  return entries;
}

RunSeen collect(const fs::path& machine, bool side_by_side, const fs::path& output) {
  platform::Host host;
  try {
    host = platform::make_simulated_host(machine.string());
  } catch (const std::exception& failure) {
    return {{std::string("not a computer to run on: ") + failure.what()}, {}, {}, {}};
  }
  ControllerServices services = make_services(host, resolve_tool_paths(*host.facts),
                                              [] { return std::chrono::system_clock::from_time_t(1797422400); });
  services.side_by_side = side_by_side;
  auto view = std::make_shared<RecordingView>();
  view->options.output_path = output.string();
  view->options.export_tls = true;
  view->options.time_value = "30";
  view->options.time_unit = "Day(s)";
  auto controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  const CollectionOutcome outcome = controller->collect().run_collection();
  view->drain();

  RunSeen seen;
  for (const std::string& line : view->lines) seen.lines.push_back(masked(line, output.string()));
  for (const auto& status : view->statuses) {
    seen.statuses.push_back(masked(status.text, output.string()) + " @ " + std::to_string(status.fraction));
  }
  for (const StepOutcome& step : outcome.steps) {
    seen.steps += step.name + ":" + std::to_string(static_cast<int>(step.state)) + ":" + step.error + " ";
  }
  if (outcome.complete()) {
    seen.files = archive_entries(outcome.archive_path, output.string());
  } else if (fs::is_directory(output)) {
    for (const auto& folder : fs::directory_iterator(output)) {
      for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (entry.is_regular_file()) {
          seen.files.emplace_back(fs::relative(entry.path(), output).string(),
                                  masked(read_bytes(entry.path()), output.string()));
        }
      }
    }
  }
  return seen;
}

// One case per computer, so that a run spreads them over the cores rather than one test taking
// minutes under the sanitizers.
class EveryComputer : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryComputer, GivesSideBySideWhatOneAfterAnotherGives) {
  const fs::path machine = GetParam();
  TempDir dir;
  // A copy: answer sequences count in the copy's own state, and nothing of the checkout changes.
  const fs::path copy = dir.path() / "machine";
  fs::copy(machine, copy, fs::copy_options::recursive);
  const RunSeen serial = collect(copy, false, dir.path() / "serial");
  const RunSeen side = collect(copy, true, dir.path() / "side");
  EXPECT_EQ(side.lines, serial.lines);
  EXPECT_EQ(side.statuses, serial.statuses);
  EXPECT_EQ(side.steps, serial.steps);
  ASSERT_EQ(side.files.size(), serial.files.size());
  for (std::size_t i = 0; i < serial.files.size(); ++i) {
    EXPECT_EQ(side.files[i].first, serial.files[i].first);
    EXPECT_EQ(side.files[i].second, serial.files[i].second) << serial.files[i].first;
  }
}

std::vector<std::string> every_computer_path() {
  std::vector<std::string> paths;
  for (const fs::path& machine : every_computer()) paths.push_back(machine.string());
  return paths;
}

INSTANTIATE_TEST_SUITE_P(SideBySide, EveryComputer, ::testing::ValuesIn(every_computer_path()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = fs::path(info.param).filename().string();
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

// A computer whose every command takes a while; the stand-ins note when each ran.
TEST(SideBySide, NeverMoreThanFourCommandsAtOnce) {
  TempDir dir;
  const fs::path machine = dir.path() / "machine";
  fs::copy(fs::path(SORREL_SOURCE_DIR) / "machines" / "demo", machine, fs::copy_options::recursive);
  nlohmann::ordered_json description = nlohmann::ordered_json::parse(read_bytes(machine / "machine.json"));
  for (auto& command : description["commands"]) {
    command["delay_ms"] = 300;
    if (command.contains("answers")) {
      for (auto& answer : command["answers"]) answer["delay_ms"] = 300;
    }
  }
  std::ofstream(machine / "machine.json", std::ios::trunc) << description.dump(2);
  const fs::path times = dir.path() / "times.jsonl";
  ::setenv("SORREL_STANDIN_TIMES", times.c_str(), 1);
  collect(machine, true, dir.path() / "out");
  ::unsetenv("SORREL_STANDIN_TIMES");

  std::vector<std::pair<double, int>> edges;  // +1 at a start, -1 at an end
  std::istringstream runs(read_bytes(times));
  for (std::string line; std::getline(runs, line);) {
    const auto run = nlohmann::json::parse(line);
    edges.emplace_back(run["started"].get<double>(), +1);
    edges.emplace_back(run["ended"].get<double>(), -1);
  }
  // Every command of the collection ran: the exports, the time service and the PowerShell runs.
  EXPECT_GE(edges.size() / 2, 15U);
  std::sort(edges.begin(), edges.end());  // an end sorts before a start at the same moment
  int running = 0;
  int most = 0;
  for (const auto& [when, change] : edges) {
    running += change;
    most = std::max(most, running);
  }
  EXPECT_LE(most, 4);
  EXPECT_GE(most, 3) << "the commands ran one after another";
}

// Writes the event logs asked for into the folder given.
class WritingGatherer : public LogGathererInterface {
 public:
  LogCopyResult copy_sorrel_logs(const std::string&, const CollectionParams&, const LineSink&) const override {
    return true;
  }
  std::pair<bool, bool> export_event_logs(const std::string& folder, const CollectionParams& params,
                                          const LineSink& log) const override {
    if (params.export_app_logs) std::ofstream(fs::path(folder) / "application.evtx") << "app";
    if (params.export_sec_logs) std::ofstream(fs::path(folder) / "security.evtx") << "sec";
    log("  exported");
    return {params.export_app_logs, params.export_sec_logs};
  }
};

// A probe that waits holds the run at its step: nothing of a later step shows before it is done.
class GatedProbes : public FakeProbes {
 public:
  std::shared_future<void> gate;
  bool gate_every = false;  // else only the security probe's

 protected:
  Value answer(const std::string& section, Probe probe) const override {
    if (gate_every || section == "security_info") gate.wait();
    return FakeProbes::answer(section, probe);
  }
};

TEST(SideBySide, ProgressWaitsForTheSlowStep) {
  TempDir dir;
  auto view = std::make_shared<RecordingView>();
  view->options.output_path = (dir.path() / "out").string();
  auto probes = std::make_shared<GatedProbes>();
  std::promise<void> open;
  probes->gate = open.get_future().share();
  ControllerServices services;
  services.probes = probes;
  services.gatherer = std::make_shared<WritingGatherer>();
  services.writer = std::make_shared<FakeWriter>();
  auto controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  const CollectionParams params = controller->collect().prepare_collection();
  std::thread run([&] { controller->collect().collect_diagnostics(params); });
  // The steps before the slow one come and go; then the run shows that it waits.
  ASSERT_TRUE(view->drain_until(
      [&] { return !view->statuses.empty() && view->statuses.back().text == "Collecting security information..."; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  view->drain();
  EXPECT_EQ(view->statuses.back().text, "Collecting security information...");
  EXPECT_DOUBLE_EQ(view->statuses.back().fraction, 4.0 / 16.0);  // TLS and event logs on
  EXPECT_EQ(view->lines.back(), "Time sync: Unknown");
  EXPECT_FALSE(controller->collected_data().snapshot().contains("bluetooth_info"));
  open.set_value();
  run.join();
  view->drain();
  EXPECT_EQ(view->statuses.back().text, "Complete!");
}

// Every probe and export waits at one gate, so only the first four of the start order begin.
class GatedGatherer : public WritingGatherer {
 public:
  std::shared_future<void> gate;
  mutable std::atomic<int> started{0};
  std::pair<bool, bool> export_event_logs(const std::string& folder, const CollectionParams& params,
                                          const LineSink& log) const override {
    ++started;
    gate.wait();
    return WritingGatherer::export_event_logs(folder, params, log);
  }
};

// The run lasts as long as its longest chain only when that chain starts at once: the network's
// and the security probe's commands and the two exports take the four places, whatever comes first
// in the table.
TEST(SideBySide, TheLongestChainsStartFirst) {
  TempDir dir;
  auto view = std::make_shared<RecordingView>();
  view->options.output_path = (dir.path() / "out").string();
  std::promise<void> open;
  const std::shared_future<void> gate = open.get_future().share();
  auto probes = std::make_shared<GatedProbes>();
  probes->gate = gate;
  probes->gate_every = true;
  std::mutex mutex;
  std::vector<std::string> started;
  probes->on_probe = [&](const std::string& section) {
    std::lock_guard lock(mutex);
    started.push_back(section);
  };
  auto gatherer = std::make_shared<GatedGatherer>();
  gatherer->gate = gate;
  ControllerServices services;
  services.probes = probes;
  services.gatherer = gatherer;
  services.writer = std::make_shared<FakeWriter>();
  auto controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  const CollectionParams params = controller->collect().prepare_collection();
  ASSERT_TRUE(params.export_app_logs && params.export_sec_logs);
  std::thread run([&] { controller->collect().collect_diagnostics(params); });
  const auto begun = [&] {
    std::lock_guard lock(mutex);
    return started.size() + static_cast<std::size_t>(gatherer->started.load());
  };
  for (int wait = 0; wait < 500 && begun() < 4; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a fifth, which must not come
  {
    std::lock_guard lock(mutex);
    std::vector<std::string> first = started;
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"network_info", "security_info"}));
  }
  EXPECT_EQ(gatherer->started.load(), 2);
  open.set_value();
  run.join();
  view->drain();
  EXPECT_EQ(view->statuses.back().text, "Complete!");
}

// Exports made ahead of their step and a run that fails before it: the run folder holds what one
// step after another would have written by then, no event log.
TEST(SideBySide, AFailedRunLeavesNoExportMadeAhead) {
  TempDir dir;
  auto view = std::make_shared<RecordingView>();
  view->options.output_path = (dir.path() / "out").string();
  view->options.run_folder_name = "run";  // made beforehand, as a recording makes it
  fs::create_directories(dir.path() / "out" / "run");
  auto probes = std::make_shared<FakeProbes>();
  probes->failing = "connectivity";
  ControllerServices services;
  services.probes = probes;
  services.gatherer = std::make_shared<WritingGatherer>();
  services.writer = std::make_shared<FakeWriter>();
  auto controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  const CollectionOutcome outcome = controller->collect().run_collection();
  view->drain();
  EXPECT_FALSE(outcome.complete());
  EXPECT_EQ(view->lines.back(), "ERROR: connectivity broke");
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "out")) {
    left.push_back(fs::relative(entry.path(), dir.path() / "out").string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"run"});

  // Reached, the exports are in the run folder, in the application-then-security order.
  probes->failing = "";
  fs::remove_all(dir.path() / "out");
  fs::create_directories(dir.path() / "out" / "run");
  ASSERT_TRUE(controller->collect().run_collection().complete());
  view->drain();
  EXPECT_EQ(read_bytes(dir.path() / "out" / "run" / "application.evtx"), "app");
  EXPECT_EQ(read_bytes(dir.path() / "out" / "run" / "security.evtx"), "sec");
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "run" / ".event-logs"));
}

}  // namespace
}  // namespace sorrel
