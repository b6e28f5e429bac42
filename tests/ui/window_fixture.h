#pragma once

#include <QCoreApplication>
#include <QtTest/QTest>
#include <memory>
#include <string>

#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"

namespace sorrel::testing {

// Runs every callback posted so far (and those they post) on this, the user interface thread.
inline void run_posted() {
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents();
}

// A shown main window, as start-up leaves it before the event loop runs.
struct ShownWindow {
  std::unique_ptr<SorrelSupportToolView> window = std::make_unique<SorrelSupportToolView>("/data/Sorrel Security");
  CollectTab& tab = *window->collect_tab;

  ShownWindow() {
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    run_posted();
  }
};

}  // namespace sorrel::testing
