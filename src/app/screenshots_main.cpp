// SorrelSupportToolScreenshots DIR: renders every page of the window on the simulated computer to
// PNG files in DIR: the Collect page before and after real collection runs, the Log Viewer with the
// computer's current product log with and without filters, each Summary section, and the pages at
// the window's minimum size. Meant for Qt's offscreen platform, so anyone can look at the window
// without a display; the platform's screen settings give the display scaling. The one producer of
// the pictures in docs/screenshots (scripts/screenshots.sh); names use hyphens.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/tool_paths.h"
#include "platform/host.h"
#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/tabs/summary_tab.h"

namespace {

bool save(QWidget& window, const QDir& folder, const char* name) {
  // A page just switched lays itself out over a few passes of the event loop.
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
  const QString path = folder.filePath(name);
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Runs the event loop until `done` holds, or for at most three minutes.
void wait_until(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 180000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Usage: SorrelSupportToolScreenshots DIR\n", stderr);
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) return 1;

  sorrel::platform::Host host = sorrel::platform::make_host();
  sorrel::ToolPaths tools = sorrel::resolve_tool_paths(*host.facts);
  sorrel::SorrelSupportToolView window(sorrel::product_data_directory_or_default(*host.facts));
  auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
      window.view_interface(), sorrel::make_services(std::move(host), std::move(tools)));
  window.set_controller(controller.get());
  controller->refresh_loglevel_status();
  // Keep the archive out of the computer's own folders.
  window.collect_tab->output_path->setText(QDir::temp().filePath("sorrel-screenshots-run"));
  window.show();

  const auto run_collection = [&window] {
    window.collect_tab->collect_btn->click();
    wait_until([&window] { return window.collect_tab->collect_btn->isEnabled(); });
  };
  bool saved = save(window, folder, "collect-before-run.png");
  run_collection();
  saved = save(window, folder, "collect-after-run.png") && saved;

  // The Log Viewer with the computer's current product log, then filtered.
  window.tabview->setCurrentIndex(1);
  sorrel::LogViewerTab& viewer = *window.log_viewer_tab;
  viewer.load_current_btn->click();
  wait_until([&viewer] { return viewer.lv_line_count->text().endsWith(" lines"); });
  saved = save(window, folder, "log-viewer.png") && saved;
  viewer.lv_show_debug->setChecked(false);
  viewer.lv_show_trace->setChecked(false);
  viewer.lv_keyword_entry->setText("error");
  viewer.apply_btn->click();
  wait_until([&viewer] { return viewer.lv_line_count->text().contains(" of "); });
  saved = save(window, folder, "log-viewer-filtered.png") && saved;

  // Each Summary section, named after its identifier.
  window.ensure_summary_tab();
  for (const auto& [id, button] : window.summary_tab->section_buttons) {
    button->click();
    std::string name = "summary-" + id + ".png";
    for (char& c : name) c = c == '_' ? '-' : c;
    saved = save(window, folder, name.c_str()) && saved;
  }

  // The same run with personal data redacted.
  window.tabview->setCurrentIndex(0);
  window.collect_tab->redact_personal_data->setChecked(true);
  run_collection();
  saved = save(window, folder, "collect-redacted-run.png") && saved;
  window.collect_tab->redact_personal_data->setChecked(false);
  window.ensure_summary_tab();
  // The window's minimum size, where controls most easily crowd each other.
  window.resize(800, 600);
  controller->show_overview_section();
  saved = save(window, folder, "summary-800x600.png") && saved;
  window.tabview->setCurrentIndex(1);
  saved = save(window, folder, "log-viewer-800x600.png") && saved;
  std::fflush(nullptr);
  std::_Exit(saved ? 0 : 1);
}
