// Loads a bundle's "Sorrel.Log" into the viewer's index straight from the archive, next to
// inflating the same entry once and throwing the bytes away, timed in the same run: x_inflate is
// the ratio of the times (aim: at most 1.3). The log is generated product log text,
// SORREL_BENCH_BUNDLE_MB (default 128), packed as a collection run packs it. Each time is the best
// of three rounds taken in turn, so a busy moment on a shared machine does not land on one side only.
// index_s indexes the same text from memory: inflating and indexing overlap, so load_s tends to the
// larger of inflate_s and index_s when a second core is free, and to their sum when it is not
// (x_in_turn, load_s over the sum: 1 when they ran one after the other).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logs/log_index.h"
#include "product_log_generator.h"
#include "report/archive.h"
#include "report/bundle.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t log_megabytes() {
  const char* configured = std::getenv("SORREL_BENCH_BUNDLE_MB");
  return configured != nullptr ? std::strtoull(configured, nullptr, 10) : 128;
}

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ViewerLoadFromBundle(benchmark::State& state) {
  using sorrel::report::Bundle;
  const fs::path root = fs::temp_directory_path() / ("sorrel_bench_bundle_" + std::to_string(::getpid()));
  const fs::path run_folder = root / "SorrelSupport_bench";
  fs::create_directories(run_folder);
  sorrel::bench::generate((run_folder / "Sorrel.Log").string(), log_megabytes() << 20);
  std::ofstream(run_folder / "SorrelSupport.log") << "03/07/2025 02:05:09 PM - Hostname: BENCH\r\n";
  const fs::path bundle_path = root / "SorrelSupport2026-12-16-10-00-00.zip";
  sorrel::report::pack_folder(run_folder.string(), bundle_path.string());
  const std::uint64_t log_bytes = fs::file_size(run_folder / "Sorrel.Log");
  fs::remove_all(run_folder);

  double inflate = 1e9, load = 1e9, index_only = 1e9;
  std::size_t lines = 0;
  const std::string text = [&] {
    const Bundle bundle = Bundle::open(bundle_path.string());
    return bundle.read(*bundle.find("Sorrel.Log"), std::size_t{1} << 30).text;
  }();
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      inflate = std::min(inflate, seconds_of([&] {
                           const Bundle bundle = Bundle::open(bundle_path.string());
                           Bundle::Stream stream = bundle.stream(*bundle.find("Sorrel.Log"));
                           std::vector<char> block(1 << 20);
                           std::uint64_t total = 0;
                           for (std::size_t got; (got = stream.read(block.data(), block.size())) != 0;) total += got;
                           benchmark::DoNotOptimize(total);
                         }));
      load = std::min(load, seconds_of([&] {
                        const Bundle bundle = Bundle::open(bundle_path.string());
                        const Bundle::Entry& entry = *bundle.find("Sorrel.Log");
                        Bundle::Stream stream = bundle.stream(entry);
                        const auto index = sorrel::LogIndex::load_stream(
                            "Sorrel.Log", [&](char* data, std::size_t size) { return stream.read(data, size); },
                            bundle.declared_size(entry), std::size_t{1} << 30, {});
                        lines = index->line_count();
                      }));
      index_only = std::min(index_only, seconds_of([&] {
                              std::size_t at = 0;
                              const auto index = sorrel::LogIndex::load_stream("Sorrel.Log",
                                                                               [&](char* data, std::size_t size) {
                                                                                 const std::size_t n =
                                                                                     std::min(size, text.size() - at);
                                                                                 std::memcpy(data, text.data() + at, n);
                                                                                 at += n;
                                                                                 return n;
                                                                               },
                                                                               text.size(), std::size_t{1} << 30, {});
                              benchmark::DoNotOptimize(index->line_count());
                            }));
    }
    state.SetIterationTime(load);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(log_bytes));
  state.counters["log_MB"] = static_cast<double>(log_bytes) / (1 << 20);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["inflate_s"] = inflate;
  state.counters["load_s"] = load;
  state.counters["x_inflate"] = load / inflate;
  state.counters["index_s"] = index_only;
  state.counters["x_in_turn"] = load / (inflate + index_only);
  fs::remove_all(root);
}
BENCHMARK(BM_ViewerLoadFromBundle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
