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

// The part of `path` after its last separator, '/' and '\\' alike: paths come from either system.
inline std::string last_path_component(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace sorrel::platform
