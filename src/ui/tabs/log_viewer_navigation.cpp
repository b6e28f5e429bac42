// The Log Viewer page's additions: moving from problem to problem, going to a time, the timeline,
// following the loaded file, and the keys for them.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "controller/sorrel_support_tool_controller.h"
#include "logs/log_navigation.h"
#include "logs/user_datetime.h"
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
  shortcut(QKeySequence(Qt::Key_F8), [this] { next_problem(); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { previous_problem(); });
  shortcut(QKeySequence::Find, [this] {
    lv_keyword_entry->setFocus(Qt::ShortcutFocusReason);
    lv_keyword_entry->selectAll();
  });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
    lv_goto_entry->setFocus(Qt::ShortcutFocusReason);
    lv_goto_entry->selectAll();
  });
  lv_keyword_entry->setToolTip("Shown lines must hold this text, any letter case (Ctrl+F; Enter applies, Esc clears)");
  lv_keyword_entry->installEventFilter(new EscapeClears(lv_keyword_entry, [this] {
    if (controller) controller->apply_log_filters();
  }));
  lv_textbox->setToolTip(QString());
  QObject::connect(lv_textbox, &LogTextView::end_pressed_at_bottom, frame, [this] {
    if (!follow_btn->isChecked()) follow_btn->setChecked(true);
  });
  QObject::connect(lv_timeline, &LogTimelineStrip::row_chosen, frame, [this](std::size_t row) { go_to_row(row); });

  follow_timer = new QTimer(frame);
  follow_timer->setInterval(FOLLOW_LOOK_MS);
  QObject::connect(follow_timer, &QTimer::timeout, frame, [this] {
    if (controller) controller->check_followed_log();
  });
}

void LogViewerTab::next_problem() { step_problem(true); }

void LogViewerTab::previous_problem() { step_problem(false); }

void LogViewerTab::step_problem(bool forward) {
  const bool warnings = lv_include_warnings->isChecked();
  const std::string what = warnings ? "error or warning" : "error";
  const ShownLogLines& lines = lv_textbox->shown_lines();
  // Without a marker the step starts from the view: forward from its first row, back from it.
  std::optional<std::size_t> current = lv_textbox->marked_row();
  if (!current && lines.size() != 0) {
    const std::size_t first = lv_textbox->first_visible_row();
    if (forward && first != 0) current = first - 1;
    if (!forward) current = first;
  }
  const auto step = find_problem(lines, current, forward, warnings);
  if (!step) {
    show_feedback("No " + what + " among the shown lines");
    return;
  }
  go_to_row(step->row);
  show_feedback(step->wrapped ? (forward ? "Wrapped to the first " : "Wrapped to the last ") + what : std::string());
}

void LogViewerTab::go_to_row(std::size_t row) {
  lv_textbox->set_marked_row(row);
  lv_textbox->scroll_to_row(row);
  lv_textbox->setFocus(Qt::OtherFocusReason);
}

void LogViewerTab::go_to_time() {
  const std::string text = lv_goto_entry->text().trimmed().toStdString();
  const auto time = user_datetime_seconds(text);
  const bool valid = !text.empty() && time.has_value();
  if (lv_goto_entry->property("invalid").toBool() != !valid) {
    lv_goto_entry->setProperty("invalid", !valid);
    lv_goto_entry->style()->unpolish(lv_goto_entry);
    lv_goto_entry->style()->polish(lv_goto_entry);
  }
  if (!valid) {
    show_feedback("Go to: write a date-time such as 03/14/24 09:30:00");
    return;
  }
  const ShownLogLines& lines = lv_textbox->shown_lines();
  if (lines.size() == 0) {
    show_feedback("Go to: no lines shown");
    return;
  }
  if (const auto row = first_row_at_or_after(lines, *time)) {
    go_to_row(*row);
    show_feedback({});
    return;
  }
  go_to_row(lines.size() - 1);
  show_feedback("No shown line at or after " + header_form(*time) + ": went to the last line");
}

void LogViewerTab::show_timeline(std::shared_ptr<const LogTimeline> timeline) {
  lv_timeline->setVisible(timeline != nullptr);
  lv_timeline->set_timeline(std::move(timeline));
}

void LogViewerTab::extend_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) {
  (void)keyword;  // a followed log keeps the keyword it was filtered with
  lv_textbox->extend_lines(lines);
  lv_line_count->setText(QString::fromStdString(line_count_text(lines.size(), total_lines)));
}

void LogViewerTab::show_log_preview(const ShownLogLines& lines, const std::string& keyword) {
  lv_textbox->set_lines(lines, QString::fromStdString(keyword));
  // The line count names the load; the bar goes on until the whole file is read.
  lv_line_count->setText(lv_progress->toolTip() + " first lines shown");
}

void LogViewerTab::set_follow(bool on) {
  if (follow_btn->isChecked() != on) {
    follow_btn->setChecked(on);  // comes back here through the toggle
    return;
  }
  if (on) {
    follow_timer->start();
    lv_textbox->scroll_to_bottom();
    show_feedback(controller && !controller->log_loaded_path().empty() ? "Following the log: new lines show at the end"
                                                                       : "Following starts with the next loaded log");
  } else {
    follow_timer->stop();
    show_feedback({});
  }
  if (controller) controller->set_log_follow(on);
}

}  // namespace sorrel
