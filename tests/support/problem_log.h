#pragma once

namespace sorrel::testing {

// A product log for stepping between problems, from the lines beneath the viewer to its keys.
// Rows: 0 leading, 1 info, 2 error, 3 continuation, 4 warning, 5 info, 6 error, 7 info.
inline constexpr const char* PROBLEM_LOG =
    "leading\n"
    "03/14/24 09:00:00 [1](2) [Info] a\n"
    "03/14/24 09:00:01 [1](2) [Error] b\n"
    "   at X\n"
    "03/14/24 09:00:02 [1](2) [Warning] c\n"
    "03/14/24 09:00:03 [1](2) [Info] d\n"
    "03/14/24 09:00:04 [1](2) [Error] e\n"
    "03/14/24 09:00:05 [1](2) [Info] f\n";

}  // namespace sorrel::testing
