#pragma once

class QApplication;

namespace sorrel {

// The light appearance with the blue colour theme, for every widget without colours of its own.
void apply_light_blue_theme(QApplication& application);

}  // namespace sorrel
