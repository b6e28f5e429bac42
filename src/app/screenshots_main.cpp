// SorrelSupportToolScreenshots DIR: renders every page of the window on the simulated computer to
// PNG files in DIR: the Collect page before and after real collection runs, the Log Viewer with the
// computer's current product log with and without filters, each Summary section, the pages at the
// window's minimum size, a reproduction being recorded, and the Log Viewer's timeline and follow mode. Meant for Qt's
// offscreen platform, so anyone can look at the window without a display; the platform's screen settings give the
// display scaling. The one producer of the pictures in docs/screenshots (scripts/screenshots.sh); names use hyphens.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/tool_paths.h"
#include "platform/host.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/sorrel_support_tool_view.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/tabs/summary_tab.h"

namespace {

// A day of a product log with a burst of failures in the afternoon, for the timeline picture.
std::string day_of_log(int from_hour, int to_hour) {
  std::string text;
  char line[160];
  unsigned seed = 7;
  for (int minute = from_hour * 60; minute < to_hour * 60; minute += 2) {
    const int hour = minute / 60;
    const bool trouble = hour == 14 || (hour == 15 && minute % 60 < 20);
    for (int k = 0; k < (trouble ? 6 : 2); ++k) {
      seed = seed * 1103515245u + 12345u;
      const char* level = trouble && seed % 3 == 0 ? "Error"
                          : seed % 11 == 0         ? "Warning"
                          : seed % 4 == 0          ? "Debug"
                                                   : "Info";
      const char* message = level[0] == 'E'   ? "Push verification failed: HTTP 503 Service Unavailable from API host"
                            : level[0] == 'W' ? "Slow answer from API host (4.8 s)"
                                              : "Credential provider serialised logon for user jsmith";
      std::snprintf(line, sizeof line, "03/14/24 %02d:%02d:%02d [4120](5532) [%s] %s\r\n", hour, minute % 60,
                    (k * 9 + static_cast<int>(seed % 7)) % 60, level, message);
      text += line;
    }
  }
  return text;
}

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

// Runs the event loop until `done` holds, or for at most `at_most_ms` (three minutes).
void wait_until(const std::function<bool()>& done, int at_most_ms = 180000) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < at_most_ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int pass = 0; pass < 4; ++pass) QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt takes its own options (-platform NAME wins over the variable) before ours are counted.
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fputs("Usage: SorrelSupportToolScreenshots [-platform NAME] DIR\n", stderr);
    return 2;
  }
  const QDir folder(arguments.at(1));
  if (!QDir().mkpath(folder.path())) return 1;

  sorrel::platform::Host host = sorrel::platform::make_host();
  sorrel::ToolPaths tools = sorrel::resolve_tool_paths(*host.facts);
  sorrel::SorrelSupportToolView window(sorrel::product_data_directory_or_default(*host.facts));
  auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
      window.ports(), sorrel::make_services(std::move(host), std::move(tools)));
  window.set_controller(controller.get());
  window.set_recorder(std::make_shared<sorrel::ReproductionRecorder>(controller));
  controller->collect().refresh_loglevel_status();
  // Keep the archive out of the computer's own folders.
  window.collect_tab->output_path->setText(QDir::toNativeSeparators(QDir::temp().filePath("sorrel-screenshots-run")));
  window.show();

  const auto run_collection = [&window] {
    window.collect_tab->collect_btn->click();
    wait_until([&window] { return window.collect_tab->collect_btn->isEnabled(); });
  };
  bool saved = save(window, folder, "collect-before-run.png");
  run_collection();
  saved = save(window, folder, "collect-after-run.png") && saved;
  const std::string first_bundle = window.collect_tab->archive_path.toStdString();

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
  controller->summary().show_section("overview");
  saved = save(window, folder, "summary-800x600.png") && saved;
  window.tabview->setCurrentIndex(1);
  saved = save(window, folder, "log-viewer-800x600.png") && saved;
  // A reproduction being recorded with a network trace, a few seconds in; then stopped and collected.
  window.resize(1000, 700);
  window.tabview->setCurrentIndex(0);
  window.collect_tab->include_network_trace->setChecked(true);
  window.collect_tab->record_btn->click();
  using Phase = sorrel::ReproductionRecorder::Phase;
  wait_until([&window] { return window.recorder->phase() == Phase::recording; }, 60000);
  wait_until([] { return false; }, 3200);
  saved = save(window, folder, "collect-recording.png") && saved;
  window.collect_tab->record_btn->click();
  wait_until([&window] { return window.recorder->phase() == Phase::idle; }, 180000);
  saved = window.recorder->last_outcome() && window.recorder->last_outcome()->complete() && saved;

  // The timeline and the problem marker on a day of log, then following it while lines come in.
  window.resize(window.minimumSize().expandedTo(QSize(1100, 760)));
  const QString day_log = QDir::temp().filePath("sorrel-screenshots-day.log");
  {
    QFile file(day_log);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(day_of_log(6, 18).c_str());
  }
  window.tabview->setCurrentWidget(window.log_viewer_page);
  viewer.clear_btn->click();
  controller->log_viewer().add_and_load_log(day_log.toStdString());
  wait_until([&] { return viewer.lv_timeline->isVisible() && viewer.lv_line_count->text().endsWith("lines"); });
  controller->log_viewer().next_problem();
  saved = save(window, folder, "log-viewer-timeline.png") && saved;
  viewer.follow_btn->setChecked(true);
  wait_until([] { return false; }, 400);  // a few looks at the unchanged file
  {
    QFile file(day_log);
    if (file.open(QIODevice::Append)) file.write(day_of_log(18, 19).c_str());
  }
  const auto before = viewer.lv_textbox->row_count();
  wait_until([&] { return viewer.lv_textbox->row_count() > before; });
  saved = save(window, folder, "log-viewer-follow.png") && saved;
  viewer.follow_btn->setChecked(false);
  QFile::remove(day_log);

  // The first run's bundle read back in the Log Viewer, every level shown.
  window.resize(1000, 700);
  viewer.clear_btn->click();
  saved = window.open_bundle(first_bundle) && saved;
  wait_until([&viewer] { return viewer.lv_line_count->text().endsWith(" lines"); });
  saved = save(window, folder, "log-viewer-bundle.png") && saved;
  // The same bundle's Summary: the band naming it, and the repairs unavailable.
  window.tabview->setCurrentWidget(window.summary_page);
  saved = save(window, folder, "summary-bundle.png") && saved;
  std::fflush(nullptr);
  std::_Exit(saved ? 0 : 1);
}
