#pragma once

// The little the stand-in needs of the operating system, one file per system
// (standin_os_posix.cpp, standin_os_win32.cpp).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorrel::standin {

// The stand-in proper; each system's entry point calls it with the arguments in UTF-8.
int standin_main(const std::vector<std::string>& arguments);

// An environment variable in UTF-8; nullopt when it is not set or empty.
std::optional<std::string> environment_variable(const char* name);

// All of `bytes` to standard output or standard error, unchanged (no line-end translation).
void write_stdout(const std::string& bytes);
void write_stderr(const std::string& bytes);

// Appends `text` to the file at `path` (UTF-8) with one write, so that stand-ins running at the same
// time do not interleave their lines; does nothing when the file cannot be opened.
void append_to_file(const std::string& path, const std::string& text);

// Replaces the contents of the file at `path` (created when missing) with `update(contents)`,
// holding an exclusive lock meanwhile, as stand-ins started in parallel share it. Throws
// std::runtime_error when the file cannot be opened or locked.
void update_locked_file(const std::string& path, const std::function<std::string(const std::string&)>& update);

}  // namespace sorrel::standin
