// Parsing a large product log and copying its recent part, next to a plain `cat` of the same file.
// The log's size comes from SORREL_BENCH_LOG_MB (default 1024); it is written once per run into
// the temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "logs/byte_sink.h"
#include "logs/log_copy.h"
#include "logs/log_line.h"

namespace {

namespace fs = std::filesystem;

const sorrel::LocalDateTime now{2024, 3, 14, 12, 0, 0};

std::size_t log_megabytes() {
  const char* text = std::getenv("SORREL_BENCH_LOG_MB");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 1024;
}

// A log whose last tenth is recent: old header lines with continuation lines, then recent ones.
const fs::path& sample_log() {
  static const fs::path path = [] {
    fs::path file = fs::temp_directory_path() / ("sorrel-bench-" + std::to_string(::getpid()) + ".log");
    std::ofstream out(file, std::ios::binary);
    const std::size_t total = log_megabytes() << 20;
    std::size_t written = 0;
    std::size_t line = 0;
    char text[256];
    while (written < total) {
      const bool recent = written > total / 10 * 9;
      const int n =
          std::snprintf(text, sizeof text,
                        "03/14/24 %02d:%02d:%02d [4120](5532) [Info] Authentication request %zu for "
                        "user CONTOSO\\jsmith accepted\r\n   at Sorrel.Auth.Step(%zu)\r\n",
                        recent ? 11 : 8, static_cast<int>(line / 60 % 60), static_cast<int>(line % 60), line, line);
      out.write(text, n);
      written += static_cast<std::size_t>(n);
      ++line;
    }
    return file;
  }();
  return path;
}

// The kernel's peak resident set size of this process, reset between benchmarks.
void reset_peak_memory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double peak_memory_megabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kilobytes = 0;
      status >> kilobytes;
      return kilobytes / 1024;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(fs::file_size(sample_log())));
  state.counters["peak_MB"] = peak_memory_megabytes();
}

void BM_PlainCat(benchmark::State& state) {
  const std::string command = "cat '" + sample_log().string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
  }
  report(state);
}

void BM_ParseLogFile(benchmark::State& state) {
  reset_peak_memory();
  for (auto _ : state) {
    auto lines = sorrel::_parse_log_file(sample_log());
    benchmark::DoNotOptimize(lines.data());
    state.counters["records"] = static_cast<double>(lines.size());
  }
  report(state);
}

void BM_CopyRecentPart(benchmark::State& state) {
  const fs::path merged = fs::path(sample_log()).replace_extension(".merged");
  reset_peak_memory();
  for (auto _ : state) {
    auto sink = sorrel::create_file_sink(merged);
    sorrel::copy_recent_part(sample_log(), *now.plus_hours(-1), *sink);
    sink->close();
  }
  state.counters["merged_MB"] = static_cast<double>(fs::file_size(merged)) / (1 << 20);
  fs::remove(merged);
  report(state);
}

BENCHMARK(BM_PlainCat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CopyRecentPart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ParseLogFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

struct RemoveSampleAtExit {
  ~RemoveSampleAtExit() {
    std::error_code ignored;
    fs::remove(fs::temp_directory_path() / ("sorrel-bench-" + std::to_string(::getpid()) + ".log"), ignored);
  }
} remove_sample_at_exit;

}  // namespace
