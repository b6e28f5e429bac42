// Packs a run folder next to Info-ZIP's `zip -6 -r` of the same folder, timed in the same run:
// x_zip6 is the ratio of the times, size_x_zip6 that of the archive sizes. The folder holds the
// product log copy (generated product log text, SORREL_BENCH_ARCHIVE_MB, default 256), two event-log
// exports of an eighth of that each and a small report. Each time is the best of two rounds taken
// in turn, so a busy moment on a shared machine does not land on one side only. Peak memory is the
// process's resident high-water mark, which must stay far below the folder's size (packing streams).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "product_log_generator.h"
#include "report/archive.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t folder_megabytes() {
  const char* configured = std::getenv("SORREL_BENCH_ARCHIVE_MB");
  return configured != nullptr ? std::strtoull(configured, nullptr, 10) : 256;
}

// Bytes from a small alphabet: compresses about as well as an event-log export, unlike zeros.
void write_export(const fs::path& file, std::uint64_t megabytes) {
  std::vector<char> block(1 << 20);
  std::uint64_t state = 0x9E3779B97F4A7C15ull ^ megabytes;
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

double seconds_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double megabytes_of(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1 << 20); }

void BM_PackRunFolder(benchmark::State& state) {
  const std::uint64_t megabytes = folder_megabytes();
  const fs::path root = fs::temp_directory_path() / ("sorrel_bench_archive_" + std::to_string(::getpid()));
  const fs::path run_folder = root / "SorrelSupport_bench";
  fs::create_directories(run_folder);
  sorrel::bench::generate((run_folder / "Sorrel.Log").string(), megabytes << 20);
  write_export(run_folder / "application.evtx", megabytes / 8);
  write_export(run_folder / "security.evtx", megabytes / 8);
  std::ofstream(run_folder / "SorrelSupport.log") << "report\r\n";
  const double memory_before = peak_resident_megabytes();
  const fs::path ours = root / "bench.zip";
  const fs::path theirs = root / "zip6.zip";
  // -X leaves out the extra fields this tool does not write either; -q keeps the output clean.
  const std::string zip_command = "cd '" + run_folder.string() + "' && zip -q -X -6 -r '" + theirs.string() + "' .";
  if (std::system("zip -v > /dev/null 2>&1") != 0) {
    state.SkipWithError("Info-ZIP zip is not installed (bench/run.sh installs it)");
    fs::remove_all(root);
    return;
  }

  double pack = 1e9, zip6 = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      fs::remove(theirs);
      zip6 = std::min(zip6, seconds_of([&] {
                        if (std::system(zip_command.c_str()) != 0) state.SkipWithError("zip failed");
                      }));
      pack = std::min(pack, seconds_of([&] { sorrel::report::pack_folder(run_folder.string(), ours.string()); }));
    }
    state.SetIterationTime(pack);
  }

  std::uint64_t folder_bytes = 0;
  for (const auto& entry : fs::directory_iterator(run_folder)) folder_bytes += entry.file_size();
  state.SetBytesProcessed(static_cast<std::int64_t>(folder_bytes));
  state.counters["folder_MB"] = static_cast<double>(folder_bytes) / (1 << 20);
  state.counters["pack_s"] = pack;
  state.counters["zip6_s"] = zip6;
  state.counters["x_zip6"] = pack / zip6;
  state.counters["archive_MB"] = megabytes_of(ours);
  state.counters["size_x_zip6"] = megabytes_of(ours) / megabytes_of(theirs);
  state.counters["peak_rss_MB"] = peak_resident_megabytes();
  state.counters["peak_rss_before_MB"] = memory_before;
  fs::remove_all(root);
}
BENCHMARK(BM_PackRunFolder)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
