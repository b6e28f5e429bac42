// The Log Viewer page's keys and its side of the Log Viewer port: what is drawn and what the
// controls hold; what they mean is the controller's.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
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
#include "controller/ui_poster.h"
#include "logs/user_datetime.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/tabs/log_viewer_bundle.h"
#include "ui/tabs/log_viewer_tab.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/elided_label.h"

namespace sorrel {
namespace {

// How often a followed file is looked at; a line written shows within about this time.
constexpr int FOLLOW_LOOK_MS = 150;

constexpr const char* DATE_FORMATS_TIP =
    "Not a date-time. Accepted forms: MM/DD/YY HH:MM:SS, MM/DD/YYYY HH:MM:SS, YYYY-MM-DD HH:MM:SS, "
    "MM/DD/YY, MM/DD/YYYY";

// Esc in the keyword entry empties it and filters again when it held a keyword.
class EscapeClears : public QObject {
 public:
  // The entry becomes the filter's parent, so the filter is deleted along with it.
  EscapeClears(QLineEdit* entry, std::function<void()> cleared) : QObject(entry), cleared_(std::move(cleared)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      // The cast holds because this filter is installed on a QLineEdit only; it must not be put on
      // another kind of widget.
      auto* entry = static_cast<QLineEdit*>(watched);
      if (!entry->text().isEmpty()) {
        // Emptied before the callback, so that filtering reads an empty keyword through
        // controls().
        entry->clear();
        cleared_();
      }
      // Esc is consumed even when the entry was already empty, so the key press goes no further.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> cleared_;
};

}  // namespace

// Needs the page's widgets to exist and should run once: a second call would register every key
// twice, and Qt activates neither of two shortcuts that share a key.
void LogViewerTab::connect_keys() {
  const auto shortcut = [this](const QKeySequence& keys, auto action) {
    auto* key = new QShortcut(keys, frame);
    // Keys work only while the focus is on this page or inside it, so other pages can use the same
    // ones.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(key, &QShortcut::activated, frame, action);
  };
  shortcut(QKeySequence(Qt::Key_F8), [this] { call_controller(&LogViewerController::next_problem); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), [this] { call_controller(&LogViewerController::previous_problem); });
  shortcut(QKeySequence::Find, [this] {
    lv_keyword_entry->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets the next typed character replace it.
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
  QObject::connect(lv_timeline, &LogTimelineStrip::row_chosen, frame, [this](std::size_t row) { go_to_row(row); });

  // The timer is created stopped; show_follow() starts and stops it.
  follow_timer = new QTimer(frame);
  follow_timer->setInterval(FOLLOW_LOOK_MS);
  // The timer's looks are no user action: they leave the note alone.
  QObject::connect(follow_timer, &QTimer::timeout, frame, [this] {
    if (controller) controller->check_followed_log();
  });
}

// The focus ends on the text, so the keyboard carries on from the chosen row instead of the
// control that led there.
void LogViewerTab::go_to_row(std::size_t row) {
  lv_textbox->set_marked_row(row);
  lv_textbox->scroll_to_row(row);
  lv_textbox->setFocus(Qt::OtherFocusReason);
}

void LogViewerTab::mark_goto_entry(bool valid) {
  // Returns when the mark already fits, which saves restyling. An entry never marked has no such
  // property; it reads as false, so the entry counts as valid.
  if (lv_goto_entry->property("invalid").toBool() == !valid) return;
  lv_goto_entry->setProperty("invalid", !valid);
  lv_goto_entry->style()->unpolish(lv_goto_entry);
  lv_goto_entry->style()->polish(lv_goto_entry);
}

void LogViewerTab::show_log_timeline(std::shared_ptr<const LogTimeline> timeline) {
  // The test comes before the move, which may leave `timeline` null; in the other order the strip
  // could be hidden just when it has something to show.
  lv_timeline->setVisible(timeline != nullptr);
  lv_timeline->set_timeline(std::move(timeline));
}

// `lines` is the full set of shown lines, not just the new ones: its size is what the count
// reports as shown.
void LogViewerTab::extend_log_lines(const ShownLogLines& lines, std::size_t total_lines) {
  lv_textbox->extend_lines(lines);
  lv_line_count->setText(QString::fromStdString(line_count_text(lines.size(), total_lines)));
}

// The loading state stays on, so the controls it disabled remain disabled. The count text is built
// from the tooltip that show_log_progress() sets, which therefore has to be called first: "Loading
// app.log… first lines shown".
void LogViewerTab::show_log_preview(const ShownLogLines& lines, const std::string& keyword) {
  lv_textbox->set_lines(lines, QString::fromStdString(keyword));
  // The line count names the load; the bar goes on until the whole file is read.
  lv_line_count->setText(lv_progress->toolTip() + " first lines shown");
}

void LogViewerTab::show_follow(bool on) {
  if (follow_btn->isChecked() != on) {
    // Blocked so that a change made in code does not look like the user's click on the button.
    const QSignalBlocker quiet(follow_btn);
    follow_btn->setChecked(on);
  }
  // Runs even when the button already matched, because a user's click checks the button before
  // this is called.
  if (on) {
    follow_timer->start();
    lv_textbox->scroll_to_bottom();
  } else {
    follow_timer->stop();
  }
}

// controls() uses a level's number as the index here, so a box out of place would switch the wrong
// level.
std::array<QCheckBox*, LOG_LEVEL_COUNT> LogViewerTab::level_boxes() const {
  // LogLevel order.
  return {lv_show_info, lv_show_debug, lv_show_warning, lv_show_trace, lv_show_error, lv_show_other};
}

QString LogViewerTab::log_file_var() const { return log_file_dropdown->currentText(); }

void LogViewerTab::set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) {
  // Clearing and refilling changes the current entry several times; unblocked, each change would
  // look like the user choosing a file.
  const QSignalBlocker quiet(log_file_dropdown);
  log_file_dropdown->clear();
  for (const auto& name : names) log_file_dropdown->addItem(QString::fromStdString(name));
  // A name not in the list gives index -1, which leaves no file selected instead of the first one.
  log_file_dropdown->setCurrentIndex(log_file_dropdown->findText(QString::fromStdString(shown), Qt::MatchExactly));
}

// Texts are passed on as typed, including dates that may not parse. The row positions come along
// so that the controller can work from the marked or first visible line.
LogViewerView::Controls LogViewerTab::controls() const {
  Controls controls;
  const auto boxes = level_boxes();
  for (std::size_t level = 0; level < LOG_LEVEL_COUNT; ++level) controls.levels[level] = boxes[level]->isChecked();
  controls.from_text = lv_from_entry->text().toStdString();
  controls.to_text = lv_to_entry->text().toStdString();
  controls.keyword_text = lv_keyword_entry->text().toStdString();
  controls.goto_text = lv_goto_entry->text().toStdString();
  controls.include_warnings = lv_include_warnings->isChecked();
  controls.marked_row = lv_textbox->marked_row();
  controls.first_visible_row = lv_textbox->first_visible_row();
  return controls;
}

// The normal end of a load: the controls work again, and hiding the bar makes the next
// show_log_progress() count as a new load.
void LogViewerTab::render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) {
  set_loading(false);
  lv_progress->hide();
  lv_progress->setToolTip(QString());
  lv_textbox->set_lines(lines, QString::fromStdString(keyword));
  lv_line_count->setText(QString::fromStdString(line_count_text(lines.size(), total_lines)));
  // Tests the whole log, not the shown lines: a filter that hides every line keeps the timeline.
  if (total_lines == 0) show_log_timeline(nullptr);
  // Following watches the end of the log.
  if (follow_btn->isChecked()) lv_textbox->scroll_to_bottom();
}

void LogViewerTab::update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) {
  lv_level_summary->setText(QString::fromStdString(level_summary_text(counts)));
}

// Does not filter by itself. The boxes are blocked so that resetting them does not send one change
// signal per box. The go-to entry and the warnings option keep their values.
void LogViewerTab::reset_log_filters() {
  lv_from_entry->clear();
  lv_to_entry->clear();
  lv_keyword_entry->clear();
  for (QCheckBox* box : level_boxes()) {
    const QSignalBlocker quiet(box);
    box->setChecked(true);
  }
}

void LogViewerTab::show_log_text(const std::string& text) {
  // The bar doubles as the "load running" flag. isHidden() is used because it reports the bar's
  // own state, even while the page is not on screen.
  if (!lv_progress->isHidden()) {
    // A load given up: the counts describe the lines kept again.
    lv_progress->hide();
    lv_progress->setToolTip(QString());
    lv_line_count->setText(count_before_load_);
    lv_level_summary->setText(summary_before_load_);
    set_loading(false);
  }
  lv_textbox->set_text(QString::fromStdString(text));
}

void LogViewerTab::append_log_text(const std::string& text) { lv_textbox->append_text(QString::fromStdString(text)); }

void LogViewerTab::show_log_progress(const std::string& name, double fraction) {
  // Only the first call of a load saves the texts; a later one would save "Loading…" over the
  // counts that show_log_text() must restore.
  if (lv_progress->isHidden()) {
    count_before_load_ = lv_line_count->text();
    summary_before_load_ = lv_level_summary->text();
    set_loading(true);
  }
  const QString loading = QString("Loading %1…").arg(QString::fromStdString(name));
  lv_progress->setToolTip(loading);
  lv_line_count->setText(loading);
  lv_level_summary->clear();
  // Cutting off the decimals keeps the bar short of 1000 until the fraction reaches 1.0: 0.9996
  // gives 999.
  lv_progress->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
  lv_progress->show();
}

// The disabled controls are those that copy, export or filter lines.
void LogViewerTab::set_loading(bool loading) {
  for (QWidget* control : std::initializer_list<QWidget*>{copy_btn, export_btn, apply_btn, clear_btn}) {
    control->setEnabled(!loading);
  }
  for (QCheckBox* box : level_boxes()) box->setEnabled(!loading);
}

void LogViewerTab::forget_note() { show_log_feedback({}); }

void LogViewerTab::_scroll_to_top() { lv_textbox->scroll_to_top(); }

void LogViewerTab::_scroll_to_bottom() { lv_textbox->scroll_to_bottom(); }

void LogViewerTab::open_date_time_picker(QLineEdit* target) {
  auto* picker = new DateTimePicker(frame->window(), target, picker_clock);
  open_picker = picker;
  picker->show();
}

void LogViewerTab::show_log_feedback(const std::string& text) {
  lv_feedback->setText(QString::fromStdString(text));
  // Its place never changes with its text: a cut note shows the whole of it as its tooltip.
  const auto* note = static_cast<ElidedLabel*>(lv_feedback);
  // Must follow setText(), because whether the note is cut depends on the new text.
  lv_feedback->setToolTip(note->is_elided() ? lv_feedback->text() : QString());
}

// An empty or blank entry is valid, since it sets no limit. The restyling is skipped when the mark
// does not change, while the tooltip is set each time.
bool LogViewerTab::mark_date_entry(QLineEdit* date_entry) {
  const std::string text = date_entry->text().trimmed().toStdString();
  const bool valid = text.empty() || _parse_user_datetime(text).has_value();
  if (date_entry->property("invalid").toBool() != !valid) {
    date_entry->setProperty("invalid", !valid);
    date_entry->style()->unpolish(date_entry);
    date_entry->style()->polish(date_entry);
  }
  date_entry->setToolTip(valid ? QString() : QString(DATE_FORMATS_TIP));
  return valid;
}

// Returns false without a controller or when the path is no existing file, such as a folder. True
// means that the file was handed on, not that it loaded. "SorrelSupport_1.ZIP" goes to the bundle
// handler, with the controller as fallback when none is set; "app.log" is added as a log.
bool LogViewerTab::load_dropped_file(const QString& path) {
  if (!controller || !QFileInfo(path).isFile()) return false;
  forget_note();
  if (is_bundle_file_name(QFileInfo(path).fileName())) {
    if (open_bundle) {
      open_bundle(path.toStdString());
    } else {
      controller->open_bundle(path.toStdString());
    }
    return true;
  }
  controller->add_and_load_log(path.toStdString());
  return true;
}

// An unset dialog counts as cancelled, as it does for the export file below.
std::optional<std::string> LogViewerTab::choose_log_file(const std::string& start_folder) {
  return log_file_dialog ? log_file_dialog(start_folder) : std::nullopt;
}

std::optional<std::string> LogViewerTab::choose_export_file(const std::string& initial_name) {
  return export_file_dialog ? export_file_dialog(initial_name) : std::nullopt;
}

void LogViewerTab::post_clipboard_text(std::string text, std::string feedback) {
  // Converted here, on the worker: for a large copy the conversion alone would hold up the window.
  QString converted = QString::fromStdString(text);
  // Frees the original at once, so a large copy does not stay in memory in two encodings while the
  // post waits.
  text = std::string();
  // Without a poster nothing is copied and no feedback appears.
  if (!poster) return;
  // The clipboard and the label may be used on the window's thread only, so both wait for the
  // posted function. The feedback follows the copy, so it never announces one that has yet to
  // happen.
  poster->post([this, converted = std::move(converted), feedback = std::move(feedback)] {
    QGuiApplication::clipboard()->setText(converted);
    show_log_feedback(feedback);
  });
}

}  // namespace sorrel
