#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace sorrel {

// Where merged text goes. Every operation throws std::runtime_error with a readable text on
// failure, so that a failing write is told from a finished one.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // Pushes buffered bytes to their destination, so a failure shows for the part just written.
  virtual void flush() = 0;
  virtual void close() = 0;
};

// A new file at `path`, created exclusively (never through a name already taken). Throws when it
// cannot be created.
std::unique_ptr<ByteSink> create_file_sink(const std::filesystem::path& path);

}  // namespace sorrel
