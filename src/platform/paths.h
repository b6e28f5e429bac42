#pragma once

#include <string>
#include <string_view>

namespace sorrel::platform {

// The separator the system's texts show as a backslash; the Linux build uses '/' in the same places.
#ifdef _WIN32
inline constexpr char path_separator = '\\';
#else
inline constexpr char path_separator = '/';
#endif

// `base` and `name` joined by one separator; an empty base gives `name` alone.
inline std::string join_path(std::string_view base, std::string_view name, char separator = path_separator) {
  if (base.empty()) return std::string(name);
  std::string joined(base);
  if (joined.back() != '\\' && joined.back() != '/') joined.push_back(separator);
  joined.append(name);
  return joined;
}

}  // namespace sorrel::platform
