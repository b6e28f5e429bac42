#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/sorrel_support_tool_controller.h"

class QSettings;
class QPushButton;
class QTabWidget;

namespace sorrel {

class CollectTab;
class LogViewerTab;
class ReproductionRecorder;
class SummaryPage;
class SummaryTab;
class WindowPoster;

// The program's only top-level window: heading, tab view with the Collect and Log Viewer pages
// (and the Summary page once asked for), and the operations the controller reports through.
class SorrelSupportToolView : public QWidget {
  Q_OBJECT

 public:
  // `output_default` is the Collect tab's initial output folder.
  explicit SorrelSupportToolView(const std::string& output_default);
  ~SorrelSupportToolView() override;

  // What the controller talks to: the Collect, Summary and Log Viewer ports and the poster they
  // share. Posts made through it after this window is gone are dropped.
  ViewPorts ports() const;
  // Sets the back-reference of the window and of its tabs (each to its feature's controller).
  void set_controller(SorrelSupportToolController* controller);

  void ensure_summary_tab();
  // The same, switching to the page only when told.
  void add_summary_tab(bool switch_to);
  // Any thread: posts the change of the status line, and of the progress bar when given.
  void update_status(const std::string& message, std::optional<double> progress = std::nullopt);
  // Any thread: stamps the time now and posts the line's append to the results box.
  void log_result(const std::string& message);
  void show_view_summary_button();
  void set_bt_action_status(const std::string& text);
  void set_conn_action_status(const std::string& text);
  // Sizes the results box for the window height `height` (ignores changes under 20 pixels).
  void _on_resize(int height);

  // Opt-in ("--remember-settings"): remembers window size and place, the output folder chosen
  // with Browse and the log viewer's files between starts in `settings`, and applies what it
  // holds now. Without it the window writes nothing and starts as built every time. Call after
  // `set_controller`.
  void use_settings(std::unique_ptr<QSettings> settings);
  // Called when the output folder was chosen with Browse.
  void remember_output_folder(const std::string& path);
  // Gives the "Record Reproduction" button its recorder, which ticks on this window's timer.
  void set_recorder(std::shared_ptr<ReproductionRecorder> recorder);
  // Opens the support bundle at `path` read-only into the Log Viewer and the Summary, and shows the
  // Log Viewer; for a bundle that cannot be read the viewer says why and keeps what it showed.
  // False then.
  bool open_bundle(const std::string& path);
  // The open-bundle dialog, given the folder to start in; nullopt when cancelled. Tests replace it.
  std::function<std::optional<std::string>(const std::string& start_folder)> bundle_file_dialog;
  // Called when a recording has ended: ends a close that waited for it.
  void on_recording_idle();
  // Asked before closing during a recording; true ends the recording without a collection and
  // closes. Tests replace it.
  std::function<bool()> confirm_close_during_recording;
  // Opens a folder in the system's file manager, false when it could not; tests replace it.
  std::function<bool(const QString& folder)> open_folder;

  SorrelSupportToolController* controller = nullptr;
  std::shared_ptr<ReproductionRecorder> recorder;
  QTabWidget* tabview = nullptr;
  // Shared with the controller, which holds them as its ports.
  std::shared_ptr<CollectTab> collect_tab;
  QWidget* log_viewer_page = nullptr;
  QPushButton* open_bundle_btn = nullptr;
  std::shared_ptr<LogViewerTab> log_viewer_tab;
  // The Summary page and its tab; null until `ensure_summary_tab` first runs.
  QWidget* summary_page = nullptr;
  std::unique_ptr<SummaryTab> summary_tab;
  bool _summary_tab_created = false;
  int _last_height = 700;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // A "SorrelSupport*.zip" dropped anywhere on the window opens as a bundle.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void save_settings();
  // Centres a window of `size` within the screen's available area, never larger than it.
  void place_on_screen(QSize size);

  std::shared_ptr<WindowPoster> poster_;
  std::shared_ptr<SummaryPage> summary_port_;
  std::unique_ptr<QSettings> settings_;
  bool close_after_recording_ = false;
  bool shown_once_ = false;
  bool geometry_restored_ = false;
};

}  // namespace sorrel
