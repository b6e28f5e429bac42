#pragma once
// The benchmarks' product log: made once when missing, then reused from the page cache.
//   SORREL_BENCH_LOG      path of the log (made when missing; default /tmp/sorrel_bench.log)
//   SORREL_BENCH_LOG_MB   its size when made (default 1024)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace sorrel::bench {

inline std::string bench_path() {
  const char* path = std::getenv("SORREL_BENCH_LOG");
  return path != nullptr ? path : "/tmp/sorrel_bench.log";
}

// A realistic product log: mixed levels, bursts of continuation lines (stack traces, dumps),
// non-ASCII text, CR LF line ends, now and then a blank line.
inline void generate(const std::string& path, std::size_t bytes) {
  std::mt19937 random(42);
  std::ofstream out(path, std::ios::binary);
  static const char* LEVELS[] = {"Info", "Info", "Info", "Debug", "Debug", "Trace", "Warning", "Error", "INFO"};
  static const char* MESSAGES[] = {"Credential provider loaded, user jsmith, session 2",
                                   "Contacting API host api-12ab34cd.sorrel.example for push verification",
                                   "Push verification approved after 3.2 s — Gerät „Büro-PC“ bestätigt",
                                   "TLS handshake completed (TLS 1.2, cipher ECDHE-RSA-AES256-GCM-SHA384)",
                                   "Offline access cache refreshed: 5 entries, 2 expired",
                                   "Unexpected response from host: HTTP 503 Service Unavailable",
                                   "ユーザー認証に成功しました (user authenticated)",
                                   "Registry value Debug read: 2"};
  std::string buffer;
  std::size_t written = 0;
  int second = 0;
  while (written < bytes) {
    buffer.clear();
    for (int i = 0; i < 1000; ++i) {
      ++second;
      char stamp[64];
      std::snprintf(stamp, sizeof stamp, "%02d/%02d/24 %02d:%02d:%02d [%u](%u) [", 1 + (second / 2419200) % 12,
                    1 + (second / 86400) % 28, (second / 3600) % 24, (second / 60) % 60, second % 60,
                    static_cast<unsigned>(4000 + random() % 300), static_cast<unsigned>(5000 + random() % 900));
      buffer += stamp;
      buffer += LEVELS[random() % 9];
      buffer += "] ";
      buffer += MESSAGES[random() % 8];
      buffer += "\r\n";
      if (random() % 6 == 0) {
        const unsigned burst = 1 + random() % 4;
        for (unsigned k = 0; k < burst; ++k) buffer += "   at Sorrel.Auth.Pipeline.Step" + std::to_string(k) + "()\r\n";
      }
      if (random() % 50 == 0) buffer += "\r\n";
    }
    out << buffer;
    written += buffer.size();
  }
}

inline const std::string& log_path() {
  static const std::string path = [] {
    const std::string p = bench_path();
    if (!std::filesystem::exists(p)) {
      const char* mb = std::getenv("SORREL_BENCH_LOG_MB");
      generate(p, static_cast<std::size_t>(mb != nullptr ? std::atoll(mb) : 1024) << 20);
    }
    return p;
  }();
  return path;
}

}  // namespace sorrel::bench
