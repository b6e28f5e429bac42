#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>
#include <functional>
#include <memory>
#include <string>

#include "controller/sorrel_support_tool_controller.h"
#include "support/environment_facts.h"
#include "support/temp_dir.h"
#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_tab.h"

namespace sorrel::testing {

// How many pixels differ between two pictures of the same widget.
inline int changed_pixels(const QImage& one, const QImage& other) {
  if (one.size() != other.size()) return one.width() * one.height();
  int changed = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) changed += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
  }
  return changed;
}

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

// The shown main window with a controller whose viewer work runs at once (a test may swap
// `worker_starter`); its posts wait for run_posted. %ProgramData% lies inside `dir`.
struct ControlledWindow {
  ShownWindow shown;
  LogViewerTab& tab = *shown.window->log_viewer_tab;
  TempDir dir;
  std::shared_ptr<EnvironmentOnly> facts = std::make_shared<EnvironmentOnly>();
  std::shared_ptr<SorrelSupportToolController> controller;

  ControlledWindow() {
    facts->variables["ProgramData"] = (dir.path() / "ProgramData").string();
    ControllerServices services;
    services.host.facts = facts;
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), std::move(services));
    controller->set_worker_starter([](std::function<void()> work) { work(); });
    shown.window->set_controller(controller.get());
  }
  void show_log_viewer() { shown.window->tabview->setCurrentWidget(shown.window->log_viewer_page); }
  // Chooses `path` through "Browse..." and lets the load finish.
  void browse(const std::string& path) {
    shown.window->log_viewer_tab->log_file_dialog = [path](const std::string&) { return path; };
    QTest::mouseClick(tab.browse_btn, Qt::LeftButton);
    run_posted();
  }
};

}  // namespace sorrel::testing
