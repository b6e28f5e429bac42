#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QTabWidget;

namespace sorrel {

class CollectTab;
class LogViewerTab;
class SummaryTab;
class SorrelSupportToolController;
class View;
class WindowView;

// The program's only top-level window: heading, tab view with the Collect and Log Viewer pages
// (and the Summary page once asked for), and the operations the controller reports through.
class SorrelSupportToolView : public QWidget {
  Q_OBJECT

 public:
  // `output_default` is the Collect tab's initial output folder.
  explicit SorrelSupportToolView(const std::string& output_default);
  ~SorrelSupportToolView() override;

  // What the controller talks to. Posts made through it after this window is gone are dropped.
  std::shared_ptr<View> view_interface() const;
  // Sets the back-reference of the window and of its tabs.
  void set_controller(SorrelSupportToolController* controller);

  void ensure_summary_tab();
  // Any thread: posts the change of the status line, and of the progress bar when given.
  void update_status(const std::string& message, std::optional<double> progress = std::nullopt);
  // Any thread: stamps the time now and posts the line's append to the results box.
  void log_result(const std::string& message);
  void show_view_summary_button();
  void set_bt_action_status(const std::string& text);
  void set_conn_action_status(const std::string& text);
  // Sizes the results box for the window height `height` (ignores changes under 20 pixels).
  void _on_resize(int height);

  // The folder chooser; tests replace it with a scripted answer.
  std::function<std::optional<std::string>(const std::string& start_folder)> choose_folder;
  // The log viewer's open-file and save-file dialogs; tests replace them likewise.
  std::function<std::optional<std::string>(const std::string& start_folder)> choose_log_file;
  std::function<std::optional<std::string>(const std::string& initial_name)> choose_export_file;

  SorrelSupportToolController* controller = nullptr;
  QTabWidget* tabview = nullptr;
  std::unique_ptr<CollectTab> collect_tab;
  QWidget* log_viewer_page = nullptr;
  std::unique_ptr<LogViewerTab> log_viewer_tab;
  // The Summary page and its tab; null until `ensure_summary_tab` first runs.
  QWidget* summary_page = nullptr;
  std::unique_ptr<SummaryTab> summary_tab;
  bool _summary_tab_created = false;
  int _last_height = 700;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  std::shared_ptr<WindowView> view_interface_;
};

}  // namespace sorrel
