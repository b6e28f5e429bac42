// Load and filter figures of the log viewer on a generated product log, each next to one memchr
// pass over the same cached file in the same run.
//   SORREL_BENCH_LOG      path of the log (made when missing; default /tmp/sorrel_bench.log)
//   SORREL_BENCH_LOG_MB   its size when made (default 1024)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "logs/log_filter.h"
#include "logs/log_index.h"
#include "product_log_generator.h"

namespace {

using sorrel::bench::log_path;

// One pass of memchr over the cached file: read in blocks, count line feeds.
double memchr_seconds() {
  static const double seconds = [] {
    const std::string& path = log_path();
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::size_t size = std::filesystem::file_size(log_path());
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t filled = 0, lines = 0;
    while (const std::size_t got = std::fread(buffer.get() + filled, 1, 4 << 20, file)) filled += got;
    std::fclose(file);
    for (const char* p = buffer.get(); (p = static_cast<const char*>(std::memchr(p, '\n', buffer.get() + filled - p)));
         ++p)
      ++lines;
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }();
  return seconds;
}

std::shared_ptr<const sorrel::LogIndex> loaded() {
  static const auto index = sorrel::LogIndex::load(log_path());
  return index;
}

void report(benchmark::State& state, double seconds) {
  state.counters["memchr_s"] = memchr_seconds();
  state.counters["x_memchr"] = seconds / memchr_seconds();
}

void BM_MemchrPass(benchmark::State& state) {
  memchr_seconds();
  for (auto _ : state) benchmark::DoNotOptimize(memchr_seconds());
  state.counters["memchr_s"] = memchr_seconds();
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(log_path())) / (1 << 20);
}

void BM_Load(benchmark::State& state) {
  memchr_seconds();
  double seconds = 0;
  std::size_t memory = 0, lines = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto index = sorrel::LogIndex::load(log_path());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    memory = index->memory_bytes();
    lines = index->line_count();
  }
  report(state, seconds);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["memory_x_file"] =
      static_cast<double>(memory) / static_cast<double>(std::filesystem::file_size(log_path()));
}

void run_filter(benchmark::State& state, const sorrel::LogFilterSettings& settings) {
  const auto index = loaded();
  memchr_seconds();
  double seconds = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto selection = sorrel::filter_log(*index, settings);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shown = selection->lines.size();
  }
  report(state, seconds);
  state.counters["shown"] = static_cast<double>(shown);
}

sorrel::LogFilterSettings level_only() {
  sorrel::LogFilterSettings settings;
  settings.levels = {false, false, true, false, true, false};
  return settings;
}

sorrel::LogFilterSettings date_range() {
  sorrel::LogFilterSettings settings;
  settings.from = sorrel::local_seconds(2024, 3, 1, 0, 0, 0);
  settings.to = sorrel::local_seconds(2024, 6, 30, 23, 59, 59);
  return settings;
}

sorrel::LogFilterSettings keyword(const char* word) {
  sorrel::LogFilterSettings settings;
  settings.keyword = word;
  return settings;
}

void BM_FilterLevel(benchmark::State& state) { run_filter(state, level_only()); }
void BM_FilterDate(benchmark::State& state) { run_filter(state, date_range()); }
void BM_FilterKeywordRare(benchmark::State& state) { run_filter(state, keyword("step3()")); }
void BM_FilterKeywordCommon(benchmark::State& state) { run_filter(state, keyword("api host")); }
void BM_FilterKeywordNonAscii(benchmark::State& state) { run_filter(state, keyword("gerät")); }
void BM_FilterAll(benchmark::State& state) {
  auto settings = date_range();
  settings.levels = level_only().levels;
  settings.keyword = "503";
  run_filter(state, settings);
}

BENCHMARK(BM_MemchrPass)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLevel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterDate)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordRare)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordCommon)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordNonAscii)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAll)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
