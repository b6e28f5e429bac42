#include <string>

#include "platform/files.h"

namespace sorrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
}

}  // namespace sorrel::platform
