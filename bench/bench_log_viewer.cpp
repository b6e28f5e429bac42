// Load, filter, navigation, timeline and follow figures of the log viewer on a generated product
// log, each next to one read of the same cached file into memory plus one memchr pass over it, in
// the same run (x_read: the figure divided by that baseline).
//   SORREL_BENCH_LOG      path of the log (made when missing; default /tmp/sorrel_bench.log)
//   SORREL_BENCH_LOG_MB   its size when made (default 1024)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "logs/log_filter.h"
#include "logs/log_follow.h"
#include "logs/log_index.h"
#include "logs/log_navigation.h"
#include "logs/log_timeline.h"
#include "platform/process_memory.h"
#include "product_log_generator.h"

namespace {

using sorrel::bench::log_path;

// One pass of memchr over the cached file: read in blocks, count line feeds.
double memchr_seconds() {
  // The static is filled on the first call, so the pass runs once per process and later calls
  // return the same figure; every ratio in the run shares one baseline.
  static const double seconds = [] {
    // The path is taken before the clock starts, so the first use of log_path() here is not part
    // of the figure.
    const std::string& path = log_path();
    const auto start = std::chrono::steady_clock::now();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    const std::size_t size = std::filesystem::file_size(log_path());
    // Plain new[] leaves the bytes unset; make_unique<char[]>(size) would zero the whole buffer
    // first and add another pass over memory to the baseline.
    std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t filled = 0, lines = 0;
    while (const std::size_t got = std::fread(buffer.get() + filled, 1, 4 << 20, file)) filled += got;
    std::fclose(file);
    // Each search covers only the bytes left, and ++p steps over the line feed just found. For
    // "a\nb\n" the hits are at 1 and 3; then p is 4, the length is 0, memchr gives null and the
    // count is 2.
    for (const char* p = buffer.get(); (p = static_cast<const char*>(std::memchr(p, '\n', buffer.get() + filled - p)));
         ++p)
      ++lines;
    // Uses the count, so the compiler cannot drop the search as work without a result.
    benchmark::DoNotOptimize(lines);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }();
  return seconds;
}

std::shared_ptr<const sorrel::LogIndex> loaded() {
  // Loaded once and shared by the filter, navigation, timeline and follow benchmarks. They ask for
  // it before starting their clocks, so loading is not in their figures.
  static const auto index = sorrel::LogIndex::load(log_path());
  return index;
}

// The divisor is the pass over the whole file, whatever `seconds` stands for: a load of 2 s over a
// pass of 0.5 s gives 4, while a single step or jump gives a very small ratio.
void report(benchmark::State& state, double seconds) {
  state.counters["read_memchr_s"] = memchr_seconds();
  state.counters["x_read"] = seconds / memchr_seconds();
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MemchrPass(benchmark::State& state) {
  // Measures before the loop, so the loop only fetches the stored number. The pass itself is in
  // read_memchr_s, not in the benchmark's own time.
  memchr_seconds();
  for (auto _ : state) benchmark::DoNotOptimize(memchr_seconds());
  state.counters["read_memchr_s"] = memchr_seconds();
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(log_path())) / (1 << 20);
}

void BM_Load(benchmark::State& state) {
  // Reads the file once beforehand, so the load meets the same cached file as the baseline. The
  // baseline's buffer is freed again before resident_before is taken.
  memchr_seconds();
  double seconds = 0, first_screen = 0;
  std::size_t memory = 0, lines = 0;
  long resident_kib = 0;
  for (auto _ : state) {
    const long resident_before = sorrel::platform::resident_memory_kib();
    const auto start = std::chrono::steady_clock::now();
    // The first screen as the viewer makes it: the first block's lines indexed and filtered.
    const auto first_lines = [&](std::string_view text) {
      // Appending to an empty index gives one for this text alone. The time runs from the start of
      // the load, so it includes reading the block as well as indexing and filtering it.
      const auto preview = std::make_shared<sorrel::LogIndex>()->appended(text);
      benchmark::DoNotOptimize(sorrel::filter_log(*preview, {}));
      first_screen = since(start);
    };
    const auto index = sorrel::LogIndex::load(log_path(), {}, first_lines);
    seconds = since(start);
    memory = index->memory_bytes();
    // Must be read while index is still alive, or the growth would miss the memory it holds. With
    // two iterations the counters show the second.
    resident_kib = sorrel::platform::resident_memory_kib() - resident_before;
    lines = index->line_count();
  }
  report(state, seconds);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["first_screen_ms"] = first_screen * 1000;
  const auto file_bytes = static_cast<double>(std::filesystem::file_size(log_path()));
  state.counters["memory_x_file"] = static_cast<double>(memory) / file_bytes;
  // What the process grew by, the first screen's copy and the room kept for a follow included.
  state.counters["resident_x_file"] = static_cast<double>(resident_kib) * 1024 / file_bytes;
}

void run_filter(benchmark::State& state, const sorrel::LogFilterSettings& settings) {
  // Loading the index and taking the baseline come before the clock, which then covers filter_log
  // alone. The figure reported is that of the last iteration.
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
  // The flags go by position, in the order LogFilterSettings gives them; here the third and the
  // fifth are on.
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
  // Starts from the date range and adds the levels and a keyword, so all three conditions are set
  // at once.
  auto settings = date_range();
  settings.levels = level_only().levels;
  settings.keyword = "503";
  run_filter(state, settings);
}

sorrel::ShownLogLines all_shown() {
  // Made with default settings from the same index that is returned beside it; the two must stay a
  // pair, since the selection holds line numbers of that index.
  static const auto selection = std::make_shared<const sorrel::LogSelection>(*sorrel::filter_log(*loaded(), {}));
  return {loaded(), selection};
}

// Per step, stepping through the whole file from the top (and back), as F8 / Shift+F8 do.
void BM_NextPreviousError(benchmark::State& state) {
  const auto lines = all_shown();
  memchr_seconds();
  const bool forward = state.range(0) == 0;
  constexpr int STEPS = 10000;
  double seconds = 0;
  for (auto _ : state) {
    std::optional<std::size_t> at;
    const auto start = std::chrono::steady_clock::now();
    // Each step starts from the row the one before it found, so the steps form one walk; the empty
    // `at` starts it.
    for (int step = 0; step < STEPS; ++step) at = sorrel::find_problem(lines, at, forward, false)->row;
    // An average: 0.02 s for the 10000 steps is 2 µs each, shown as 0.002 in ms_per_step.
    seconds = since(start) / STEPS;
  }
  report(state, seconds);
  state.counters["ms_per_step"] = seconds * 1000;
}

// Per jump, to times spread over the whole log.
void BM_GoToTime(benchmark::State& state) {
  const auto lines = all_shown();
  const auto& index = *lines.index;
  memchr_seconds();
  std::vector<std::int64_t> times;
  // The + 1 keeps the stride above zero for logs of fewer than 1000 entries, where the loop would
  // otherwise never end, and limits the list to 1000 times. 2,500,000 entries give a stride of
  // 2501 and 1000 times; 500 entries give a stride of 1 and 500 times.
  for (std::size_t entry = 0; entry < index.entry_count(); entry += index.entry_count() / 1000 + 1)
    times.push_back(index.entry_time(entry));
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const std::int64_t time : times) benchmark::DoNotOptimize(sorrel::first_row_at_or_after(lines, time));
    seconds = since(start) / static_cast<double>(times.size());
  }
  report(state, seconds);
  state.counters["ms_per_jump"] = seconds * 1000;
}

void BM_TimelineCompute(benchmark::State& state) {
  // Fetched before the clock starts, so the figure holds the timeline's computation and not the
  // load or the filter.
  const auto lines = all_shown();
  memchr_seconds();
  double seconds = 0;
  std::size_t buckets = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto timeline = sorrel::compute_timeline(lines, 160);
    seconds = since(start);
    buckets = timeline->buckets.size();
  }
  report(state, seconds);
  state.counters["buckets"] = static_cast<double>(buckets);
}

// 1 MB of new lines after the loaded log, as a follow step handles them: read from the file,
// indexed, filtered, and joined to the shown lines. The first append copies the storage once
// (with room to grow); the ones after it work in place.
void BM_FollowAppend1MB(benchmark::State& state) {
  const std::string more = log_path() + ".append";
  sorrel::bench::generate(more, 1 << 20);
  // These local pointers move on with each append, while the shared index and selection stay in
  // place for the other benchmarks. Each append therefore builds on the one before it.
  std::shared_ptr<const sorrel::LogIndex> index = loaded();
  std::shared_ptr<const sorrel::LogSelection> shown = all_shown().selection;
  memchr_seconds();
  const auto append = [&] {
    std::ifstream in(more, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t old_lines = index->line_count();
    auto grown = index->appended(bytes);
    const std::size_t cut = sorrel::first_line_of_unit_at(*grown, old_lines - 1);
    // The settings must equal those `shown` was made with, here the defaults, or the joined list
    // would mix two filters.
    const auto added = sorrel::filter_log_from(*grown, {}, cut);
    auto joined = std::make_shared<sorrel::LogSelection>();
    // Finds the first shown line at or after cut, which needs the list in ascending order. Lines
    // from there on come from `added` instead, so none appears twice.
    const auto kept = std::lower_bound(shown->lines.begin(), shown->lines.end(), static_cast<std::uint32_t>(cut));
    joined->lines = shown->lines.extended(static_cast<std::size_t>(kept - shown->lines.begin()), added->lines);
    // Both are replaced together, after the last use of the old ones: the next append needs a
    // selection that matches its index.
    index = std::move(grown);
    shown = std::move(joined);
  };
  auto start = std::chrono::steady_clock::now();
  append();
  const double first = since(start);
  double seconds = 0;
  for (auto _ : state) {
    start = std::chrono::steady_clock::now();
    append();
    seconds = since(start);
  }
  std::filesystem::remove(more);
  report(state, seconds);
  state.counters["first_append_ms"] = first * 1000;
  state.counters["append_ms"] = seconds * 1000;
}

// The iteration counts are fixed, so the library does not rerun a benchmark to find a count of its
// own.
BENCHMARK(BM_MemchrPass)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLevel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterDate)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordRare)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordCommon)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeywordNonAscii)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAll)->Iterations(3)->Unit(benchmark::kMillisecond);
// Argument 0 steps forward and 1 back. One iteration is all 10000 steps, so the time per step is
// in ms_per_step and not in the time column.
BENCHMARK(BM_NextPreviousError)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GoToTime)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineCompute)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowAppend1MB)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
