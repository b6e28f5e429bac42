// A whole headless collection on the simulated computers `slow` (the answer times of a real, busy
// computer) and `hung` (every command runs into its caller's time-out, scaled down), one step after
// another and side by side. Counters: x_serial is the wall time over the sum of the commands' own
// times (about 1 one after another, lower the more they overlap); x_critical is the wall time over
// the longest chain of commands that must run in order: a probe's own commands, one event-log export,
// then the commands of the report writing, which waits for all of them (aim: at most 1.3).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/terminal_view.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/tool_paths.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace sorrel;

// The chain the calling thread's commands belong to: the probe or export it runs; empty for the
// run's own thread after them (the report writing).
thread_local std::string chain;

class ChainedProbes : public DiagnosticsCollectorInterface {
 public:
  explicit ChainedProbes(std::shared_ptr<const DiagnosticsCollectorInterface> inner) : inner_(std::move(inner)) {}
  Value run_probe(const std::string& section, Probe probe) const override {
    chain = section;
    Value answer = inner_->run_probe(section, probe);
    chain.clear();
    return answer;
  }

 private:
  std::shared_ptr<const DiagnosticsCollectorInterface> inner_;
};

// Every command's chain and time; each event-log export is a chain of its own.
class TimedCommands : public platform::CommandRunner {
 public:
  explicit TimedCommands(std::shared_ptr<const platform::CommandRunner> inner) : inner_(std::move(inner)) {}
  platform::CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                                     int timeout_seconds) const override {
    const auto start = Clock::now();
    platform::CommandResult result = inner_->run_hidden(program, args, timeout_seconds);
    const std::chrono::duration<double> took = Clock::now() - start;
    const bool export_run = program.ends_with("wevtutil.exe") && args.size() > 1;
    std::lock_guard lock(mutex_);
    seconds_[export_run ? "export " + args[1] : chain] += took.count();
    return result;
  }
  // (sum of all, longest chain before the report writing plus the report writing's)
  std::pair<double, double> sum_and_critical() const {
    std::lock_guard lock(mutex_);
    double sum = 0;
    double longest = 0;
    for (const auto& [name, seconds] : seconds_) {
      sum += seconds;
      if (!name.empty()) longest = std::max(longest, seconds);
    }
    const auto after = seconds_.find("");
    return {sum, longest + (after == seconds_.end() ? 0.0 : after->second)};
  }

 private:
  std::shared_ptr<const platform::CommandRunner> inner_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, double> seconds_;
};

void collection(benchmark::State& state, const char* machine, bool side_by_side) {
  const fs::path output = fs::temp_directory_path() / ("sorrel-bench-collection-" + std::to_string(::getpid()));
  for (auto _ : state) {
    platform::Host host = platform::make_simulated_host((fs::path(SORREL_SOURCE_DIR) / "machines" / machine).string());
    auto timed = std::make_shared<TimedCommands>(host.commands);
    host.commands = timed;
    ControllerServices services = make_services(host, resolve_tool_paths(*host.facts));
    services.probes = std::make_shared<ChainedProbes>(services.probes);
    services.side_by_side = side_by_side;
    CollectionParams options;
    options.output_path = output.string();
    options.export_tls = true;
    std::ostringstream shown;
    auto view = std::make_shared<TerminalView>(shown, shown, false, options);
    auto controller = std::make_shared<SorrelSupportToolController>(
        ViewPorts{std::make_shared<ImmediatePoster>(), view, nullptr, nullptr}, services);
    const auto start = Clock::now();
    const CollectionOutcome outcome = controller->collect().run_collection();
    const std::chrono::duration<double> wall = Clock::now() - start;
    if (!outcome.complete()) state.SkipWithError(("the collection failed: " + outcome.error).c_str());
    const auto [sum, critical] = timed->sum_and_critical();
    state.counters["wall_s"] = wall.count();
    state.counters["commands_s"] = sum;
    state.counters["critical_s"] = critical;
    state.counters["x_serial"] = wall.count() / sum;
    state.counters["x_critical"] = wall.count() / critical;
    std::error_code ignored;
    fs::remove_all(output, ignored);
  }
}

}  // namespace

BENCHMARK_CAPTURE(collection, slow_one_after_another, "slow", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(collection, slow_side_by_side, "slow", true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(collection, hung_one_after_another, "hung", false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(collection, hung_side_by_side, "hung", true)->Iterations(1)->Unit(benchmark::kSecond);
