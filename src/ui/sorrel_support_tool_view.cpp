/*
 * Builds the support tool's main window and connects its tabs with the controller, the recorder
 * and the stored settings. The constructor makes the Collect and Log Viewer tabs; the Summary tab
 * is made by add_summary_tab when first asked for, so code that reaches it checks for null.
 * Controller and recorder come later through setters. use_settings hands the log history to the
 * controller, so set_controller has to run before it. Closing can take two passes: closeEvent
 * hides the window while a recording is undone, and on_recording_idle then closes it for good.
 */
#include "ui/sorrel_support_tool_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>

#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/log_viewer_bundle.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/tabs/summary_page.h"
#include "ui/tabs/summary_tab.h"
#include "ui/theme.h"
#include "ui/window_poster.h"

namespace sorrel {
namespace {

constexpr int WINDOW_WIDTH = 1000;
constexpr int WINDOW_HEIGHT = 700;
constexpr int MIN_WIDTH = 800;
constexpr int MIN_HEIGHT = 600;
constexpr int RESIZE_THRESHOLD = 20;
constexpr int RESULTS_MARGIN = 450;
constexpr int RESULTS_MIN_HEIGHT = 80;
constexpr int RESULTS_MAX_HEIGHT = 250;

// Rounds down for negative values too: 7 gives 3 and -7 gives -4, where plain division would give
// -3.
int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

void set_icon_when_shipped(QWidget& window) {
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("Sorrel.ico");
  if (!QFileInfo::exists(path)) return;
  const QIcon icon(path);
  // A file that exists but holds no readable image can still give a non-null icon; its empty size
  // list tells, and the window then keeps the icon it had.
  if (icon.isNull() || icon.availableSizes().isEmpty()) return;
  QApplication::setWindowIcon(icon);
  window.setWindowIcon(icon);
}

}  // namespace

// The summary port gets two functions instead of a tab, since the tab does not exist yet: one
// makes it on demand, the other returns null until then.
SorrelSupportToolView::SorrelSupportToolView(const std::string& output_default)
    : poster_(std::make_shared<WindowPoster>(this)),
      summary_port_(std::make_shared<SummaryPage>([this](bool switch_to) { add_summary_tab(switch_to); },
                                                  [this] { return summary_tab.get(); })) {
  setWindowTitle("Sorrel for Windows Logon - Support Tool");
  setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
  place_on_screen(QSize(WINDOW_WIDTH, WINDOW_HEIGHT));
  set_icon_when_shipped(*this);
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    apply_light_blue_theme(*application);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  auto* panel = new QFrame(this);
  panel->setObjectName("windowPanel");
  outer->addWidget(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* heading = new QLabel("Sorrel WinLogon Support Diagnostic Tool", panel);
  heading->setObjectName("heading");
  QFont heading_font = heading->font();
  heading_font.setBold(true);
  heading_font.setPixelSize(24);
  heading->setFont(heading_font);
  heading->setAlignment(Qt::AlignCenter);
  heading->setContentsMargins(0, 10, 0, 10);
  column->addWidget(heading);

  tabview = new QTabWidget(panel);
  auto* tab_holder = new QVBoxLayout;
  tab_holder->setContentsMargins(10, 0, 10, 10);
  tab_holder->addWidget(tabview);
  column->addLayout(tab_holder, 1);

  auto* collect_page = new QWidget(tabview);
  tabview->addTab(collect_page, "Collect Diagnostics");
  collect_tab = std::make_shared<CollectTab>(collect_page, output_default);
  collect_tab->recording_idle = [this] { on_recording_idle(); };
  // Only Browse sets the folder.
  collect_tab->output_folder_chosen = [this](const std::string& folder) { remember_output_folder(folder); };
  log_viewer_page = new QWidget(tabview);
  tabview->addTab(log_viewer_page, "Log Viewer");
  log_viewer_tab = std::make_shared<LogViewerTab>(log_viewer_page);
  log_viewer_tab->poster = poster_;
  tabview->setCurrentIndex(0);
  // Reading a bundle from another computer stands beside the tabs: it needs none of this one.
  open_bundle_btn = new QPushButton("Open Bundle…", tabview);
  open_bundle_btn->setObjectName("openBundleButton");
  tabview->setCornerWidget(open_bundle_btn, Qt::TopRightCorner);
  // Returns nullopt when the user cancels. The click handler calls whatever function is held here
  // at that moment, so replacing it replaces the dialog.
  bundle_file_dialog = [this](const std::string& start_folder) -> std::optional<std::string> {
    const QString chosen =
        QFileDialog::getOpenFileName(this, "Open Support Bundle", QString::fromStdString(start_folder),
                                     "Support bundles (SorrelSupport*.zip);;ZIP archives (*.zip);;All files (*.*)");
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(chosen).toStdString();
  };
  // Bundles made here land in the output folder: the dialog starts there.
  connect(open_bundle_btn, &QPushButton::clicked, this, [this] {
    const auto chosen = bundle_file_dialog(collect_tab->output_path->text().toStdString());
    if (chosen) open_bundle(*chosen);
  });
  log_viewer_tab->open_bundle = [this](const std::string& path) { open_bundle(path); };
  // Without this the window gets no drag events, and dragEnterEvent and dropEvent would not run.
  setAcceptDrops(true);

  // With no controller set, the button still makes the page and brings it to the front.
  connect(collect_tab->view_summary_btn, &QPushButton::clicked, this, [this] {
    if (controller) {
      controller->summary().show_summary_tab();
    } else {
      ensure_summary_tab();
    }
  });
  connect(collect_tab->open_folder_btn, &QPushButton::clicked, this, [this] {
    const QString folder = QDir::toNativeSeparators(QFileInfo(collect_tab->archive_path).absolutePath());
    if (!open_folder || collect_tab->archive_path.isEmpty()) return;
    if (!open_folder(folder)) collect_tab->post_result_line("Could not open the folder: " + folder.toStdString());
  });
  connect(collect_tab->copy_path_btn, &QPushButton::clicked, this, [this] {
    QGuiApplication::clipboard()->setText(QDir::toNativeSeparators(collect_tab->archive_path));
    collect_tab->copy_path_btn->setText("\u2713 Path Copied");
  });
  // Returns false when the desktop could not open the folder; the Open Folder handler then adds a
  // line to the results.
  open_folder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
  // No is the default button, so pressing Enter by reflex keeps the recording running.
  confirm_close_during_recording = [this] {
    return QMessageBox::question(this, "Recording running",
                                 "A reproduction is being recorded. End it without collecting and close? The log "
                                 "level is put back and the network trace stopped.",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  // The starting point for the threshold in _on_resize: heights from 681 to 719 leave the results
  // box as the tab made it.
  _last_height = WINDOW_HEIGHT;
}

// ports() shares the poster with others, so it can outlive the window and has to let go of it
// here.
SorrelSupportToolView::~SorrelSupportToolView() { poster_->detach(); }

// Fits the window, frame included, into the primary screen's available area and centres it. With
// an area of 1366 by 728 and a frame adding 16 by 39, the room is 1350 by 689: a window of 1000 by
// 700 becomes 1000 by 689 and goes to 175, 0 within the area. Before the first show the frame may
// still count as zero, which is why showEvent calls this again.
void SorrelSupportToolView::place_on_screen(QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    resize(size);
    return;
  }
  // The available area leaves out task bars; on a scaled laptop screen it can be smaller than
  // the window's usual size, and then the window takes the area rather than run off it.
  const QRect area = screen->availableGeometry();
  const QSize frame_extra = frameGeometry().size() - geometry().size();
  const QSize room = (area.size() - frame_extra).expandedTo(QSize(1, 1));
  // The minimum size gives way only on a screen too small for it.
  setMinimumSize(QSize(MIN_WIDTH, MIN_HEIGHT).boundedTo(room));
  size = size.boundedTo(room);
  resize(size);
  move(area.x() + std::max(0, floor_half(area.width() - size.width() - frame_extra.width())),
       area.y() + std::max(0, floor_half(area.height() - size.height() - frame_extra.height())));
}

void SorrelSupportToolView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows leave the window where the user put it.
  if (shown_once_) return;
  shown_once_ = true;
  // Only now are the frame's margins known: centre the frame, unless the place was remembered
  // and is still on the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  if (!geometry_restored_ || !screen->availableGeometry().contains(frameGeometry())) place_on_screen(size());
}

// Takes over the settings and applies what they hold; null turns remembering off, as the other
// settings methods then do nothing. A call before the first show lets showEvent respect the
// restored place.
void SorrelSupportToolView::use_settings(std::unique_ptr<QSettings> settings) {
  settings_ = std::move(settings);
  if (!settings_) return;
  const QByteArray geometry = settings_->value("window/geometry").toByteArray();
  if (!geometry.isEmpty() && restoreGeometry(geometry)) {
    geometry_restored_ = true;
    // A screen that changed since may leave the stored place off its available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      if (!screen->availableGeometry().intersects(frameGeometry())) place_on_screen(size());
    }
  }
  const QString output = settings_->value("collect/output_folder").toString();
  // A stored folder that is gone by now is passed over, and the field keeps its default.
  if (!output.isEmpty() && QFileInfo(output).isDir()) collect_tab->output_path->setText(output);
  if (controller) {
    std::vector<std::string> paths;
    for (const QString& path : settings_->value("log_viewer/history").toStringList())
      paths.push_back(path.toStdString());
    controller->log_viewer().remember_logs(paths);
  }
}

void SorrelSupportToolView::remember_output_folder(const std::string& path) {
  if (settings_) settings_->setValue("collect/output_folder", QString::fromStdString(path));
}

void SorrelSupportToolView::save_settings() {
  if (!settings_) return;
  settings_->setValue("window/geometry", saveGeometry());
  // Without a controller the stored history is left untouched instead of being overwritten with an
  // empty list.
  if (controller) {
    QStringList paths;
    for (const auto& entry : controller->log_viewer().log_history()) paths << QString::fromStdString(entry.path);
    settings_->setValue("log_viewer/history", paths);
  }
  // Writes now instead of at some later turn of the event loop, which may not come once the window
  // is closing.
  settings_->sync();
}

// The tab gets a plain pointer, while the shared pointer held here keeps the recorder alive; null
// takes the recorder away from both.
void SorrelSupportToolView::set_recorder(std::shared_ptr<ReproductionRecorder> recorder_) {
  recorder = std::move(recorder_);
  collect_tab->recorder = recorder.get();
  if (!recorder) return;
  // Calls tick about once a second until it returns false. The timer is a child of the window, so
  // it ends with the window at the latest, and it goes through deleteLater because it is still
  // inside its own signal at that point.
  recorder->start_ticking = [this](std::function<bool()> tick) {
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, timer, [timer, tick = std::move(tick)] {
      if (tick()) return;
      timer->stop();
      timer->deleteLater();
    });
    timer->start();
  };
}

// Does nothing after an ordinary recording. When a close was put off, it asks again, and
// closeEvent lets the window go if the recorder is idle by then.
void SorrelSupportToolView::on_recording_idle() {
  if (close_after_recording_) close();
}

// Decides by the recorder's phase; no recorder counts as idle. While a recording is starting or
// running, the user is asked and a yes abandons it. While one is stopping without a collection, no
// question is asked and the window merely waits. In the remaining cases it closes at once.
void SorrelSupportToolView::closeEvent(QCloseEvent* event) {
  using Phase = ReproductionRecorder::Phase;
  const Phase phase = recorder ? recorder->phase() : Phase::idle;
  if (phase == Phase::starting || phase == Phase::recording) {
    // The recording is already being abandoned: a further close request neither asks again nor
    // abandons it twice.
    if (close_after_recording_) {
      event->ignore();
      return;
    }
    if (confirm_close_during_recording && !confirm_close_during_recording()) {
      event->ignore();
      return;
    }
    // The level and the trace go back first; the window closes once they have.
    save_settings();
    // Set before the recording is abandoned, because on_recording_idle reads it to tell a put-off
    // close from an ordinary end.
    close_after_recording_ = true;
    hide();
    recorder->abandon_recording({});
    // Ignoring the event keeps the window alive but hidden, so that the recorder can still report
    // back to it.
    event->ignore();
    return;
  }
  if (phase == Phase::stopping && !recorder->collecting()) {
    // Putting back what a recording changed: the window closes once that is done.
    if (!close_after_recording_) save_settings();
    close_after_recording_ = true;
    hide();
    event->ignore();
    return;
  }
  // A collection's worker is not waited for: the process ends with the window, and whatever the
  // run has written stays on disk as it is.
  if (!close_after_recording_) save_settings();
  QWidget::closeEvent(event);
}

bool SorrelSupportToolView::open_bundle(const std::string& path) {
  if (!controller) return false;
  // The viewer shows the bundle's log, or in its feedback band why the bundle could not be read;
  // the Summary page shows the bundle's reports.
  const bool opened = controller->open_bundle(path);
  // Comes after the controller's work, so that the viewer ends up in front whether or not the
  // bundle could be read.
  tabview->setCurrentWidget(log_viewer_page);
  return opened;
}

namespace {

// The one local "SorrelSupport*.zip" a drag carries, or nothing.
QString dropped_bundle(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
  const QString path = QDir::toNativeSeparators(data->urls().front().toLocalFile());
  const QFileInfo file(path);
  // The file check turns away a folder that happens to carry a bundle's name.
  return file.isFile() && is_bundle_file_name(file.fileName()) ? path : QString();
}

}  // namespace

void SorrelSupportToolView::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that is not accepted here shows as refused and leads to no drop.
  if (!dropped_bundle(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void SorrelSupportToolView::dropEvent(QDropEvent* event) {
  // Looked up afresh, since the file may have gone since the drag entered.
  const QString path = dropped_bundle(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  open_bundle(path.toStdString());
}

void SorrelSupportToolView::keyPressEvent(QKeyEvent* event) {
  // As on Windows, Enter presses the button that has the keyboard focus.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The focused button has to belong to this window, so a button in another window is left
    // alone. animateClick shows the press and clicks a moment later, after this handler has
    // returned.
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        button && button->window() == this && button->isEnabled()) {
      button->animateClick();
      event->accept();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

ViewPorts SorrelSupportToolView::ports() const { return {poster_, collect_tab, summary_port_, log_viewer_tab}; }

// Hands each tab its own part of the controller. These are plain pointers, so the controller must
// outlive their use or be taken away with null. A Summary tab made later picks up its part in
// add_summary_tab.
void SorrelSupportToolView::set_controller(SorrelSupportToolController* controller_) {
  controller = controller_;
  collect_tab->controller = controller_ ? &controller_->collect() : nullptr;
  log_viewer_tab->controller = controller_ ? &controller_->log_viewer() : nullptr;
  if (summary_tab) summary_tab->controller = controller_ ? &controller_->summary() : nullptr;
}

void SorrelSupportToolView::ensure_summary_tab() { add_summary_tab(true); }

// Makes the tab once, however often it is called. With switch_to false the page is added or left
// as it is, and the user stays on the current tab.
void SorrelSupportToolView::add_summary_tab(bool switch_to) {
  if (!_summary_tab_created) {
    summary_page = new QWidget(tabview);
    tabview->addTab(summary_page, "Summary");
    summary_tab = std::make_unique<SummaryTab>(summary_page);
    summary_tab->controller = controller ? &controller->summary() : nullptr;
    _summary_tab_created = true;
  }
  if (switch_to) tabview->setCurrentWidget(summary_page);
}

void SorrelSupportToolView::update_status(const std::string& message, std::optional<double> progress) {
  collect_tab->post_status(message, progress);
}

void SorrelSupportToolView::log_result(const std::string& message) { collect_tab->post_result_line(message); }

void SorrelSupportToolView::show_view_summary_button() { collect_tab->show_view_summary_button(); }

// Before the Summary tab exists there is nowhere to show the text, and it is dropped.
void SorrelSupportToolView::set_bt_action_status(const std::string& text) {
  if (summary_tab) summary_tab->set_bt_action_status(text);
}

void SorrelSupportToolView::set_conn_action_status(const std::string& text) {
  if (summary_tab) summary_tab->set_conn_action_status(text);
}

// Gives the results box the window height less 450, kept between 80 and 250: 700 gives 250, 600
// gives 150 and 500 gives 80. Small changes add up, as _last_height moves only when a change is
// applied: dragging from 700 in steps of 5 takes effect at 720.
void SorrelSupportToolView::_on_resize(int height) {
  if (std::abs(height - _last_height) < RESIZE_THRESHOLD) return;
  _last_height = height;
  collect_tab->results_text->set_requested_height(
      std::clamp(height - RESULTS_MARGIN, RESULTS_MIN_HEIGHT, RESULTS_MAX_HEIGHT));
}

void SorrelSupportToolView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _on_resize(height());
}

// A plain move keeps the height, so _on_resize mostly returns at its threshold.
void SorrelSupportToolView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  _on_resize(height());
}

}  // namespace sorrel
