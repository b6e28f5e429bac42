// The Log Viewer page's keys, and the drawing of the marker, the go-to entry, the timeline and
// following; what they mean is the controller's.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include "controller/log_viewer_controller.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/tabs/log_viewer_tab.h"

namespace sorrel {
namespace {

// How often a followed file is looked at; a line written shows within about this time.
constexpr int FOLLOW_LOOK_MS = 150;

// Esc in the keyword entry empties it and filters again when it held a keyword.
class EscapeClears : public QObject {
 public:
  EscapeClears(QLineEdit* entry, std::function<void()> cleared) : QObject(entry), cleared_(std::move(cleared)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      auto* entry = static_cast<QLineEdit*>(watched);
      if (!entry->text().isEmpty()) {
        entry->clear();
        cleared_();
      }
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> cleared_;
};

}  // namespace

void LogViewerTab::connect_keys() {
  const auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* key = new QShortcut(keys, frame);
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, frame, action);
  };
  shortcut(QKeySequence(Qt::Key_F8), [this] { call_controller(&LogViewerController::next_problem); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { call_controller(&LogViewerController::previous_problem); });
  shortcut(QKeySequence::Find, [this] {
    lv_keyword_entry->setFocus(Qt::ShortcutFocusReason);
    lv_keyword_entry->selectAll();
  });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
    lv_goto_entry->setFocus(Qt::ShortcutFocusReason);
    lv_goto_entry->selectAll();
  });
  lv_keyword_entry->setToolTip("Shown lines must hold this text, any letter case (Ctrl+F; Enter applies, Esc clears)");
  lv_keyword_entry->installEventFilter(
      new EscapeClears(lv_keyword_entry, [this] { call_controller(&LogViewerController::apply_log_filters); }));
  lv_textbox->setToolTip(QString());
  QObject::connect(lv_textbox, &LogTextView::end_pressed_at_bottom, frame, [this] {
    if (!follow_btn->isChecked()) follow_btn->setChecked(true);
  });
  QObject::connect(lv_timeline, &LogTimelineStrip::row_chosen, frame, [this](std::size_t row) { go_to_row(row); });

  follow_timer = new QTimer(frame);
  follow_timer->setInterval(FOLLOW_LOOK_MS);
  QObject::connect(follow_timer, &QTimer::timeout, frame,
                   [this] { call_controller(&LogViewerController::check_followed_log); });
}

void LogViewerTab::go_to_row(std::size_t row) {
  lv_textbox->set_marked_row(row);
  lv_textbox->scroll_to_row(row);
  lv_textbox->setFocus(Qt::OtherFocusReason);
}

void LogViewerTab::mark_goto_entry(bool valid) {
  if (lv_goto_entry->property("invalid").toBool() == !valid) return;
  lv_goto_entry->setProperty("invalid", !valid);
  lv_goto_entry->style()->unpolish(lv_goto_entry);
  lv_goto_entry->style()->polish(lv_goto_entry);
}

void LogViewerTab::show_log_timeline(std::shared_ptr<const LogTimeline> timeline) {
  lv_timeline->setVisible(timeline != nullptr);
  lv_timeline->set_timeline(std::move(timeline));
}

void LogViewerTab::extend_log_lines(const ShownLogLines& lines, std::size_t total_lines) {
  lv_textbox->extend_lines(lines);
  lv_line_count->setText(QString::fromStdString(line_count_text(lines.size(), total_lines)));
}

void LogViewerTab::show_log_preview(const ShownLogLines& lines, const std::string& keyword) {
  lv_textbox->set_lines(lines, QString::fromStdString(keyword));
  // The line count names the load; the bar goes on until the whole file is read.
  lv_line_count->setText(lv_progress->toolTip() + " first lines shown");
}

void LogViewerTab::show_follow(bool on) {
  if (follow_btn->isChecked() != on) {
    const QSignalBlocker quiet(follow_btn);
    follow_btn->setChecked(on);
  }
  if (on) {
    follow_timer->start();
    lv_textbox->scroll_to_bottom();
  } else {
    follow_timer->stop();
  }
}

}  // namespace sorrel
