/*
 * Builds the log page inside a given frame: five bands of controls stacked in a grid above the
 * text area, with their signals wired up. The builders fill the tab's public widget pointers, and
 * the handlers read them only when a signal fires. Most handlers go through `call_controller`,
 * which does nothing while `controller` is null and otherwise clears the last note before the
 * operation runs. Scrolling, date marks and pickers stay within the tab. Files dropped on the page
 * reach the tab through an event filter, and the two file dialogs are stored as replaceable
 * functions.
 */
#include "ui/tabs/log_viewer_tab.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "controller/log_viewer_controller.h"
#include "controller/ui_poster.h"
#include "logs/user_datetime.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/widgets/bold_label.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/gray_button.h"
#include "ui/widgets/wrap_layout.h"

namespace sorrel {
namespace {

// Shown as a hint in the From, To and Go to entries. It is placeholder text, so an untouched entry
// still reads as empty.
constexpr const char* DATE_PLACEHOLDER = "MM/DD/YY HH:MM:SS";

// The caller sets the layout. The object name is the same as the outer panel's, so a style rule
// for that name reaches both.
QFrame* band(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("panel");
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// The given width, or wider when the text needs it (large fonts, scaled displays).
QPushButton* fixed_button(const QString& text, int width, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // Fixed widths are tight: the theme's side padding would clip the texts.
  button->setStyleSheet("padding-left: 2px; padding-right: 2px;");
  // Applies the style sheet and the theme's font now. Otherwise the text below could be measured
  // in a font the button does not end up using.
  button->ensurePolished();
  // The 12 pixels cover the 2 + 2 of side padding and leave 8 for the border and some air. With a
  // width of 90, a text 70 wide needs 82 and the button stays at 90; a text 100 wide makes it 112.
  const int needed = button->fontMetrics().horizontalAdvance(text) + 12;
  button->setFixedWidth(std::max(width, needed));
  return button;
}

// Widgets kept together on one line of a wrapping band.
QWidget* group(QWidget* parent, std::initializer_list<QWidget*> widgets, int spacing = 6) {
  // The list's order is the order from left to right. The margins are zero because the band around
  // the holder brings its own.
  auto* holder = new QWidget(parent);
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  for (QWidget* widget : widgets) {
    // The widgets were created as children of the band; from here the holder owns them, so they
    // move and are destroyed with it.
    widget->setParent(holder);
    line->addWidget(widget);
  }
  return holder;
}

// A log file dragged from a file manager onto the page loads like one chosen with "Browse...".
class LogFileDropFilter : public QObject {
 public:
  // `parent` owns the filter through Qt; `tab` is only borrowed and must stay alive as long as
  // events can arrive here.
  LogFileDropFilter(QObject* parent, LogViewerTab* tab) : QObject(parent), tab_(tab) {}

 protected:
  // Returning true ends the event here. Whatever is not taken goes on to the watched widget's own
  // handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Drag-enter and drag-move events both derive from QDropEvent, so one cast serves both. The
      // enter event has to be accepted, or Qt delivers no drop to this widget.
      auto* drag = static_cast<QDropEvent*>(event);
      if (!local_file(drag->mimeData()).isEmpty()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = local_file(drop->mimeData());
      // The tab has the last word: a file that was acceptable while dragging can still be refused
      // here, and the drop then goes on unaccepted by this filter.
      if (!path.isEmpty() && tab_->load_dropped_file(path)) {
        drop->acceptProposedAction();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static QString local_file(const QMimeData* data) {
    // Exactly one local file is taken. Several files at once, web links and plain text give an
    // empty path, which the callers read as "not for us".
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) return {};
    // Qt's separators are '/'; the rest of the tool shows and keeps the system's own.
    const QString path = QDir::toNativeSeparators(data->urls().front().toLocalFile());
    // Folders and paths that no longer exist are turned down too.
    return QFileInfo(path).isFile() ? path : QString();
  }
  LogViewerTab* tab_;
};

std::optional<std::string> open_log_dialog(QWidget* parent, const std::string& start_folder) {
  const QString chosen = QFileDialog::getOpenFileName(
      parent, "Select Sorrel Log File", QString::fromStdString(start_folder), "Log files (*.log);;All files (*.*)");
  // A cancelled dialog gives an empty string, which becomes "no choice" for the caller.
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen).toStdString();
}

std::optional<std::string> save_log_dialog(QWidget* parent, const std::string& initial_name) {
  const QFileInfo initial(QDir::fromNativeSeparators(QString::fromStdString(initial_name)));
  // A bare name such as "app.log" leaves the folder to the dialog; `absolutePath()` would have
  // turned it into the working directory. On Windows, "C:\logs\app.log" gives the folder "C:/logs"
  // and the preselected name "app.log".
  const QString folder = initial_name.find_first_of("/\\") == std::string::npos ? QString() : initial.absolutePath();
  QFileDialog dialog(parent, "Export Filtered Log", folder, "Log files (*.log);;Text files (*.txt);;All files (*.*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Added only when the typed name has no suffix: "errors" becomes "errors.log", while
  // "errors.txt" stays as it is.
  dialog.setDefaultSuffix("log");
  dialog.selectFile(initial.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString();
}

QLineEdit* entry(int width, const QString& placeholder, QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setFixedWidth(width);
  line->setPlaceholderText(placeholder);
  return line;
}

void set_pixel_size(QWidget* widget, int pixel_size) {
  // Works on a copy of the current font, so family and weight stay. Text gets a new width from
  // this, so a fixed width measured earlier has to be measured again.
  QFont font = widget->font();
  font.setPixelSize(pixel_size);
  widget->setFont(font);
}

}  // namespace

// The widgets are children of `frame` and are destroyed with it. The handlers capture `this`, so
// the tab must outlive any signal they can still receive.
LogViewerTab::LogViewerTab(QWidget* frame_) : frame(frame_) {
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(5, 5, 5, 5);
  auto* panel = new QFrame(frame);
  panel->setObjectName("panel");
  panel->setFrameShape(QFrame::StyledPanel);
  outer->addWidget(panel);

  auto* grid = new QGridLayout(panel);
  // 2 pixels around each row, 5 above the first band and below the text area.
  grid->setContentsMargins(5, 5, 5, 5);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(0, 1);
  grid->addWidget(build_file_band(), 0, 0);
  grid->addWidget(build_level_band(), 1, 0);
  grid->addWidget(build_search_band(), 2, 0);
  grid->addWidget(build_stats_band(), 3, 0);
  grid->addWidget(build_navigation_band(), 4, 0);
  lv_textbox = new LogTextView(panel);
  lv_textbox->setObjectName("lv_textbox");
  grid->addWidget(lv_textbox, 5, 0);
  // Only the text area's row stretches; extra height goes to the log, and the bands keep theirs.
  grid->setRowStretch(5, 1);
  connect_keys();

  drop_filter_ = new LogFileDropFilter(frame, this);
  frame->setAcceptDrops(true);
  frame->installEventFilter(drop_filter_);
  lv_textbox->setAcceptDrops(true);
  lv_textbox->viewport()->setAcceptDrops(true);
  // Drags over the text arrive at the viewport, not at the frame, so the same filter has to watch
  // both.
  lv_textbox->viewport()->installEventFilter(drop_filter_);

  // The window is looked up at each call, since the frame may be placed in another window after
  // this constructor has run.
  log_file_dialog = [this](const std::string& start_folder) { return open_log_dialog(frame->window(), start_folder); };
  export_file_dialog = [this](const std::string& initial_name) {
    return save_log_dialog(frame->window(), initial_name);
  };
}

QWidget* LogViewerTab::build_file_band() {
  QFrame* row = band(frame);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(5, 5, 5, 5);
  grid->addWidget(bold_label("📂 Log File:", row), 0, 0);
  log_file_dropdown = new QComboBox(row);
  // 450 wide or more whenever the window allows; at its minimum size it gives way, so that the
  // buttons beside it never cover its arrow.
  log_file_dropdown->setMinimumWidth(200);
  // The size hint follows the 20 characters set below and not the longest name, so a long file
  // name cannot widen the band.
  log_file_dropdown->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  log_file_dropdown->setMinimumContentsLength(20);
  log_file_dropdown->addItem("(none)");
  // The entry exists but is not selected, so the field starts out blank.
  log_file_dropdown->setCurrentIndex(-1);
  grid->addWidget(log_file_dropdown, 0, 1);
  grid->setColumnStretch(1, 1);
  browse_btn = fixed_button("Browse...", 90, row);
  grid->addWidget(browse_btn, 0, 2);
  load_current_btn = fixed_button("Load Current Sorrel Log", 160, row);
  grid->addWidget(load_current_btn, 0, 3);

  // `activated` comes from the user alone, never from setting the choices.
  QObject::connect(log_file_dropdown, &QComboBox::activated, row, [this](int index) {
    // Needs the chosen text as an argument, so it cannot use `call_controller`; it keeps the same
    // order of check, clearing the note, then the call.
    if (!controller) return;
    forget_note();
    controller->on_log_file_selected(log_file_dropdown->itemText(index).toStdString());
  });
  QObject::connect(browse_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::browse_log_file); });
  QObject::connect(load_current_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::load_current_sorrel_log); });
  return row;
}

QWidget* LogViewerTab::build_level_band() {
  QFrame* row = band(frame);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(5, 5, 5, 5);
  line->addWidget(bold_label("Log Levels:", row));
  const auto ticked_box = [&](const char* text) {
    auto* box = new QCheckBox(text, row);
    // Ticked before the signal is connected, so building the page does not start any filtering.
    box->setChecked(true);
    line->addWidget(box);
    QObject::connect(box, &QCheckBox::toggled, row,
                     [this] { call_controller(&LogViewerController::apply_log_filters); });
    return box;
  };
  lv_show_info = ticked_box("Info");
  lv_show_debug = ticked_box("Debug");
  lv_show_warning = ticked_box("Warning");
  lv_show_trace = ticked_box("Trace");
  lv_show_error = ticked_box("Error");
  lv_show_other = ticked_box("Other");
  // Notes of what the last action did take the band's free room: showing, changing or clearing
  // one never moves a control.
  lv_feedback = new ElidedLabel("", -1, row);
  lv_feedback->setObjectName("lv_feedback");
  set_pixel_size(lv_feedback, 11);
  lv_feedback->setStyleSheet("color: #1f6aa5;");
  lv_feedback->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Leaves the text's own width out of the layout: a long note gets only the room that is free and
  // cannot push the boxes aside.
  lv_feedback->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addSpacing(12);
  line->addWidget(lv_feedback, 1);
  return row;
}

QWidget* LogViewerTab::build_search_band() {
  QFrame* row = band(frame);
  // The fixed widths in one line where they fit; otherwise whole groups move to a new line.
  auto* line = new WrapLayout(row);
  line->setContentsMargins(5, 5, 5, 5);
  lv_from_entry = entry(155, DATE_PLACEHOLDER, row);
  from_picker_btn = fixed_button("📅", 30, row);
  line->add_widget(group(row, {bold_label("From:", row), lv_from_entry, from_picker_btn}));
  lv_to_entry = entry(155, DATE_PLACEHOLDER, row);
  to_picker_btn = fixed_button("📅", 30, row);
  line->add_widget(group(row, {bold_label("To:", row), lv_to_entry, to_picker_btn}));
  auto* glass = new QLabel("🔍", row);
  set_pixel_size(glass, 14);
  lv_keyword_entry = entry(200, "Keyword search…", row);
  line->add_widget(group(row, {glass, lv_keyword_entry}));
  apply_btn = fixed_button("Apply Filters", 100, row);
  clear_btn = fixed_button("Clear Filters", 100, row);
  // This replaces the whole style sheet set by `fixed_button`, so the narrow padding has to be
  // given again.
  clear_btn->setStyleSheet(QString("QPushButton { padding-left: 2px; padding-right: 2px; }") + GRAY_BUTTON);
  line->add_widget(group(row, {apply_btn, clear_btn}));

  for (QLineEdit* date_entry : {lv_from_entry, lv_to_entry}) {
    date_entry->setProperty("invalid", false);
    // A mark goes as soon as the text reads as a date-time (or is emptied); it comes back only
    // when the user is done with the entry.
    QObject::connect(date_entry, &QLineEdit::textChanged, row, [this, date_entry] {
      // Only an entry already marked is checked while typing, so a half-typed date is not flagged
      // at every key.
      if (date_entry->property("invalid").toBool()) mark_date_entry(date_entry);
    });
    QObject::connect(date_entry, &QLineEdit::editingFinished, row, [this, date_entry] { mark_date_entry(date_entry); });
  }
  // Both entries are marked, but the results are not used: the controller is called even when a
  // date cannot be read, and decides what that means.
  const auto apply = [this] {
    mark_date_entry(lv_from_entry);
    mark_date_entry(lv_to_entry);
    call_controller(&LogViewerController::apply_log_filters);
  };
  for (QLineEdit* field : {lv_from_entry, lv_to_entry, lv_keyword_entry}) {
    QObject::connect(field, &QLineEdit::returnPressed, row, apply);
  }
  QObject::connect(apply_btn, &QPushButton::clicked, row, apply);
  QObject::connect(clear_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::clear_log_filters); });
  QObject::connect(from_picker_btn, &QPushButton::clicked, row, [this] { open_date_time_picker(lv_from_entry); });
  QObject::connect(to_picker_btn, &QPushButton::clicked, row, [this] { open_date_time_picker(lv_to_entry); });
  return row;
}

QWidget* LogViewerTab::build_stats_band() {
  QFrame* row = band(frame);
  // Texts first; the buttons keep the right end, on a line of their own when the texts need the
  // room (large counts, a narrow window).
  auto* line = new WrapLayout(row, 5);
  line->setContentsMargins(5, 5, 5, 5);
  const auto stats_label = [&](QLabel* label) {
    set_pixel_size(label, 11);
    label->setStyleSheet("color: #bebebe;");
    line->add_widget(label);
    return label;
  };
  lv_line_count = stats_label(new QLabel("No log loaded", row));
  lv_level_summary = stats_label(new QLabel("", row));
  lv_progress = new QProgressBar(row);
  // A thousand steps let the bar move by tenths of a percent.
  lv_progress->setRange(0, 1000);
  lv_progress->setTextVisible(false);
  lv_progress->setFixedWidth(160);
  lv_progress->hide();
  line->add_widget(lv_progress);
  const auto stats_button = [&](const QString& text, int width) {
    QPushButton* button = fixed_button(text, width, row);
    set_pixel_size(button, 12);
    // `fixed_button` measured the text in the default font; after the change to 12 pixels the
    // width is worked out again, still never below `width`.
    button->setFixedWidth(std::max(width, button->fontMetrics().horizontalAdvance(text) + 12));
    return button;
  };
  bottom_btn = stats_button("⬇ Bottom", 70);
  top_btn = stats_button("⬆ Top", 60);
  export_btn = stats_button("💾 Export Visible", 110);
  copy_btn = stats_button("📋 Copy Visible", 110);
  line->add_widget(group(row, {bottom_btn, top_btn, export_btn, copy_btn}, 5), true);

  QObject::connect(bottom_btn, &QPushButton::clicked, row, [this] { _scroll_to_bottom(); });
  QObject::connect(top_btn, &QPushButton::clicked, row, [this] { _scroll_to_top(); });
  QObject::connect(export_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::export_filtered_log); });
  QObject::connect(copy_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::copy_filtered_to_clipboard); });
  return row;
}

QWidget* LogViewerTab::build_navigation_band() {
  QFrame* row = band(frame);
  // One line that never wraps, so nothing here moves; the timeline strip takes the rest of it and
  // keeps its room while hidden.
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(5, 3, 5, 3);
  line->setSpacing(5);
  const auto nav_button = [&](const QString& text, int width, const QString& tip) {
    QPushButton* button = fixed_button(text, width, row);
    set_pixel_size(button, 12);
    // Measured again for the same reason as in the stats band: the font has changed since
    // `fixed_button` set the width.
    button->setFixedWidth(std::max(width, button->fontMetrics().horizontalAdvance(text) + 12));
    button->setToolTip(tip);
    return button;
  };
  lv_goto_entry = entry(155, DATE_PLACEHOLDER, row);
  lv_goto_entry->setObjectName("lv_goto_entry");
  lv_goto_entry->setToolTip("Go to the first shown line at or after this date-time, without filtering (Ctrl+G)");
  lv_goto_entry->setProperty("invalid", false);
  goto_btn = nav_button("Go", 40, "Go to the first shown line at or after the date-time (Enter in the entry)");
  line->addWidget(group(row, {bold_label("Go to:", row), lv_goto_entry, goto_btn}));
  prev_problem_btn = nav_button("⬆ Prev Error", 90, "Go to the previous Error line among the shown lines (Shift+F8)");
  next_problem_btn = nav_button("⬇ Next Error", 90, "Go to the next Error line among the shown lines (F8)");
  lv_include_warnings = new QCheckBox("+ Warnings", row);
  set_pixel_size(lv_include_warnings, 12);
  lv_include_warnings->setToolTip("Prev Error and Next Error stop at Warning lines too");
  follow_btn = nav_button("👁 Follow", 70, "Follow the loaded file: show lines as they are written");
  follow_btn->setObjectName("follow_btn");
  follow_btn->setCheckable(true);
  follow_btn->setStyleSheet(
      "QPushButton { padding-left: 2px; padding-right: 2px; }"
      "QPushButton:checked { background-color: #2fa572; color: white; }");
  // The list's type is spelled out because it mixes buttons and a check box, from which no common
  // pointer type would be deduced.
  for (QWidget* control :
       std::initializer_list<QWidget*>{prev_problem_btn, next_problem_btn, lv_include_warnings, follow_btn}) {
    line->addWidget(control);
  }
  lv_timeline = new LogTimelineStrip(row);
  // The row's controls come first at the window's minimum width.
  lv_timeline->setMinimumWidth(60);
  QSizePolicy keep = lv_timeline->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  lv_timeline->setSizePolicy(keep);
  lv_timeline->hide();
  line->addWidget(lv_timeline, 1);

  QObject::connect(lv_goto_entry, &QLineEdit::returnPressed, row,
                   [this] { call_controller(&LogViewerController::go_to_time); });
  QObject::connect(goto_btn, &QPushButton::clicked, row, [this] { call_controller(&LogViewerController::go_to_time); });
  QObject::connect(prev_problem_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::previous_problem); });
  QObject::connect(next_problem_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&LogViewerController::next_problem); });
  // Without a controller the toggle still starts and stops the looking.
  QObject::connect(follow_btn, &QPushButton::toggled, row, [this](bool on) {
    // `toggled` also fires when code changes the checked state, not just on a click, so a
    // programmatic change comes through here unless signals are blocked. Unlike the other
    // controls, this one leaves the last note standing.
    if (controller) {
      controller->set_log_follow(on);
    } else {
      show_follow(on);
    }
  });
  return row;
}

}  // namespace sorrel
