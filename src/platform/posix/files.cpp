#include "platform/files.h"

namespace sorrel::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

}  // namespace sorrel::platform
