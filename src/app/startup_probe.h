#pragma once

class QWidget;

namespace sorrel {

// For the start-up benchmark: when SORREL_STARTUP_PROBE names a file, the first time `window` has
// been painted and the event loop is idle, writes the resident memory in KiB to that file and quits.
void watch_first_paint(QWidget& window);

}  // namespace sorrel
