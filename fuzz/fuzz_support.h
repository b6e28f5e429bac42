// What the fuzz targets that read files share: the input in a scratch file of this process, and a
// byte sink that keeps what is written in a string.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "logs/byte_sink.h"

namespace sorrel::fuzz {

// `bytes` in this process's scratch file called `name` (written over each time); its path.
inline std::filesystem::path write_scratch_file(const char* name, std::string_view bytes) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("sorrel-fuzz-" + std::string(name) + "-" + std::to_string(getpid()) + ".log");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { written.append(bytes); }
  void flush() override {}
  void close() override {}
  std::string written;
};

}  // namespace sorrel::fuzz
