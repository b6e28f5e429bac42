// Copying the recent part of a large product log (and parsing it whole), next to a plain `cat` and
// one read-and-memchr pass of the same cached file, timed in the same run: x_cat and x_memchr are
// the ratios to those. Each figure is the best of three rounds taken in turn, so a busy moment on a
// shared machine does not land on one side only. The log's size comes from SORREL_BENCH_LOG_MB
// (default 1024); it is written once per run into the temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void plain_cat() {
  const std::string command = "cat '" + sample_log().string() + "' > /dev/null";
  if (std::system(command.c_str()) != 0) std::abort();
}

// Reads the file in blocks of 1 MiB and finds every line feed with memchr.
void memchr_pass() {
  std::FILE* file = std::fopen(sample_log().c_str(), "rb");
  if (file == nullptr) std::abort();
  const auto buffer = std::make_unique<char[]>(1 << 20);
  std::size_t lines = 0;
  while (const std::size_t got = std::fread(buffer.get(), 1, 1 << 20, file)) {
    const char* end = buffer.get() + got;
    for (const char* p = buffer.get(); (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p)
      ++lines;
  }
  std::fclose(file);
  benchmark::DoNotOptimize(lines);
}

fs::path merged_path() { return fs::path(sample_log()).replace_extension(".merged"); }

void copy_recent() {
  auto sink = sorrel::create_file_sink(merged_path());
  sorrel::copy_recent_part(sample_log(), *now.plus_hours(-1), *sink);
  sink->close();
}

struct Figures {
  double cat = 1e9, memchr = 1e9, copy = 1e9, copy_peak_mb = 0, merged_mb = 0;
};

// Three rounds of cat, memchr and the copy in turn (after one cat to bring the file into the cache).
const Figures& figures() {
  static const Figures measured = [] {
    Figures f;
    plain_cat();
    for (int round = 0; round < 3; ++round) {
      f.cat = std::min(f.cat, seconds_of(plain_cat));
      f.memchr = std::min(f.memchr, seconds_of(memchr_pass));
      reset_peak_memory();
      f.copy = std::min(f.copy, seconds_of(copy_recent));
      f.copy_peak_mb = std::max(f.copy_peak_mb, peak_memory_megabytes());
    }
    f.merged_mb = static_cast<double>(fs::file_size(merged_path())) / (1 << 20);
    fs::remove(merged_path());
    return f;
  }();
  return measured;
}

void report_ratios(benchmark::State& state, double seconds) {
  state.SetBytesProcessed(static_cast<std::int64_t>(fs::file_size(sample_log())));
  state.counters["x_cat"] = seconds / figures().cat;
  state.counters["x_memchr"] = seconds / figures().memchr;
}

void BM_PlainCat(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(figures().cat);
  report_ratios(state, figures().cat);
}

void BM_MemchrPass(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(figures().memchr);
  report_ratios(state, figures().memchr);
}

void BM_CopyRecentPart(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(figures().copy);
  report_ratios(state, figures().copy);
  state.counters["merged_MB"] = figures().merged_mb;
  state.counters["peak_MB"] = figures().copy_peak_mb;
}

// The whole-file parse as a second reference; it holds every line, so its peak memory is large.
void BM_ParseLogFile(benchmark::State& state) {
  figures();
  reset_peak_memory();
  double seconds = 0;
  for (auto _ : state) {
    seconds = seconds_of([&] {
      auto lines = sorrel::_parse_log_file(sample_log());
      benchmark::DoNotOptimize(lines.data());
      state.counters["records"] = static_cast<double>(lines.size());
    });
    state.SetIterationTime(seconds);
  }
  report_ratios(state, seconds);
  state.counters["peak_MB"] = peak_memory_megabytes();
}

BENCHMARK(BM_PlainCat)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_CopyRecentPart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ParseLogFile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

struct RemoveSampleAtExit {
  ~RemoveSampleAtExit() {
    std::error_code ignored;
    fs::remove(fs::temp_directory_path() / ("sorrel-bench-" + std::to_string(::getpid()) + ".log"), ignored);
  }
} remove_sample_at_exit;

}  // namespace
