#pragma once

namespace sorrel {

// The look of the secondary buttons (the date picker's and the viewer's).
inline constexpr const char* GRAY_BUTTON =
    "QPushButton { background-color: #bebebe; color: white; }"
    "QPushButton:hover { background-color: #a9a9a9; }";

}  // namespace sorrel
