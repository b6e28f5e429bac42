// Time from process start to the first painted window, and the resident memory once the window
// is idle, of the real window program on the offscreen platform and the demo computer.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_WindowStartToFirstPaint(benchmark::State& state) {
  const std::string report = "/tmp/sorrel-startup-probe-" + std::to_string(getpid());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SORREL_STARTUP_PROBE", report.c_str(), 1);
  double resident_kib = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    char* argv[] = {const_cast<char*>(SORREL_TOOL_EXE), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, SORREL_TOOL_EXE, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start the window program");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::ifstream(report) >> resident_kib;
  }
  std::remove(report.c_str());  // NOLINT
  state.counters["idle_rss_MiB"] = resident_kib / 1024.0;
}
BENCHMARK(BM_WindowStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
