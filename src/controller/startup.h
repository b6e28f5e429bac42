#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace sorrel {

// The one flag the tool reads; only its own relaunch passes it.
inline constexpr const char* ELEVATED_REQUEST_FLAG = "--elevated-request";
inline constexpr const char* ELEVATION_ERROR_TITLE = "Administrator Required";

enum class ElevationOutcome { go_on, end_process };

// True when a standard user cannot be elevated here (UAC off, or standard users refused without a
// prompt); false otherwise and on any failure to read the policy.
bool _uac_elevation_blocked(const platform::Registry& registry);

// The message box text for the result of `_uac_elevation_blocked`.
std::string elevation_error_text(bool elevation_blocked);

// Shows the "Administrator Required" box; returns when the user dismisses it.
void _show_elevation_error(const platform::Host& host, bool elevation_blocked);

// Goes on only with administrator rights. Otherwise relaunches elevated (at most once: a process
// started with ELEVATED_REQUEST_FLAG never relaunches) or explains why it cannot; the caller then
// ends the process with exit status 0. `args` are the arguments after the program name.
ElevationOutcome _handle_elevation(const platform::Host& host, const std::vector<std::string>& args);

// What the user sees when start-up fails after the elevation step; the caller then ends the process.
void show_startup_failure(const platform::Host& host, const std::string& reason);

}  // namespace sorrel
