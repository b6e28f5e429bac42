#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace sorrel::report {

// "SorrelSupport_2025-03-07-14-05-31": the run folder's name for the local time `when`.
std::string run_folder_name(std::chrono::system_clock::time_point when);

// Makes the run folder for `when` inside `output_folder` (made first when missing) and returns its
// path. The folder is new: when anything stands at its name, the next free "<name>_2", "<name>_3",
// ... is taken, so two runs never share a folder and nobody else's folder or link is ever used.
// Throws std::runtime_error.
std::string create_run_folder(const std::string& output_folder, std::chrono::system_clock::time_point when);

// The run folder `name` inside `output_folder` that create_run_folder made earlier (a recording
// makes it at its start); throws std::runtime_error unless it is still a folder, not a link.
std::string existing_run_folder(const std::string& output_folder, const std::string& name);

// The "_2", "_3", ... that create_run_folder added to the name of `run_folder` (a path); empty
// when it added none.
std::string run_folder_suffix(std::string_view run_folder);

}  // namespace sorrel::report
