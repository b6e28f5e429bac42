// Packs a run folder holding one large file (an event-log export) and reports throughput and the
// process's peak memory, which must stay far below the file's size because packing streams.
// SORREL_BENCH_ARCHIVE_MB sets the file size (default 1024).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/archive.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t file_megabytes() {
  const char* configured = std::getenv("SORREL_BENCH_ARCHIVE_MB");
  return configured != nullptr ? std::strtoull(configured, nullptr, 10) : 1024;
}

// Bytes from a small alphabet: compresses about as well as an event-log export, unlike zeros.
void write_export(const fs::path& file, std::uint64_t megabytes) {
  std::vector<char> block(1 << 20);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::ofstream out(file, std::ios::binary);
  for (std::uint64_t written = 0; written < megabytes; ++written) {
    for (char& byte : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<char>('A' + (state & 0x1F));
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

double peak_resident_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_PackLargeRunFolder(benchmark::State& state) {
  const std::uint64_t megabytes = file_megabytes();
  const fs::path root = fs::temp_directory_path() / ("sorrel_bench_archive_" + std::to_string(::getpid()));
  const fs::path run_folder = root / "SorrelSupport_bench";
  fs::create_directories(run_folder);
  write_export(run_folder / "security.evtx", megabytes);
  std::ofstream(run_folder / "SorrelSupport.log") << "report\r\n";
  const double memory_before = peak_resident_megabytes();

  for (auto _ : state) {
    sorrel::report::pack_folder(run_folder.string(), (root / "bench.zip").string());
  }

  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * megabytes * (1 << 20)));
  state.counters["file_MB"] = static_cast<double>(megabytes);
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(root / "bench.zip")) / (1 << 20);
  state.counters["peak_rss_MB"] = peak_resident_megabytes();
  state.counters["peak_rss_before_MB"] = memory_before;
  fs::remove_all(root);
}
BENCHMARK(BM_PackLargeRunFolder)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
