#include "ui/tabs/log_viewer_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controller/sorrel_support_tool_controller.h"
#include "ui/log_view/log_text_view.h"
#include "ui/widgets/date_time_picker.h"

namespace sorrel {
namespace {

constexpr const char* GRAY_BUTTON =
    "QPushButton { background-color: #bebebe; color: white; }"
    "QPushButton:hover { background-color: #a9a9a9; }";
constexpr const char* DATE_PLACEHOLDER = "MM/DD/YY HH:MM:SS";

QLabel* bold_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QFrame* band(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("panel");
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

QPushButton* fixed_button(const QString& text, int width, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedWidth(width);
  // Fixed widths are tight: the theme's side padding would clip the texts.
  button->setStyleSheet("padding-left: 2px; padding-right: 2px;");
  return button;
}

QLineEdit* entry(int width, const QString& placeholder, QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setFixedWidth(width);
  line->setPlaceholderText(placeholder);
  return line;
}

void set_pixel_size(QWidget* widget, int pixel_size) {
  QFont font = widget->font();
  font.setPixelSize(pixel_size);
  widget->setFont(font);
}

}  // namespace

template <typename Operation>
void LogViewerTab::call_controller(Operation operation) {
  if (controller) (controller->*operation)();
}

LogViewerTab::LogViewerTab(QWidget* frame_) : frame(frame_) {
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(5, 5, 5, 5);
  auto* panel = new QFrame(frame);
  panel->setObjectName("panel");
  panel->setFrameShape(QFrame::StyledPanel);
  outer->addWidget(panel);

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(5, 3, 5, 3);
  grid->setVerticalSpacing(4);
  grid->setColumnStretch(0, 1);
  grid->addWidget(build_file_band(), 0, 0);
  grid->addWidget(build_level_band(), 1, 0);
  grid->addWidget(build_search_band(), 2, 0);
  grid->addWidget(build_stats_band(), 3, 0);
  lv_textbox = new LogTextView(panel);
  lv_textbox->setObjectName("lv_textbox");
  grid->addWidget(lv_textbox, 4, 0);
  grid->setRowStretch(4, 1);
}

QWidget* LogViewerTab::build_file_band() {
  QFrame* row = band(frame);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(5, 5, 5, 5);
  grid->addWidget(bold_label("📂 Log File:", row), 0, 0);
  log_file_dropdown = new QComboBox(row);
  log_file_dropdown->setMinimumWidth(450);
  log_file_dropdown->addItem("(none)");
  log_file_dropdown->setCurrentIndex(-1);
  grid->addWidget(log_file_dropdown, 0, 1);
  grid->setColumnStretch(1, 1);
  browse_btn = fixed_button("Browse...", 90, row);
  grid->addWidget(browse_btn, 0, 2);
  load_current_btn = fixed_button("Load Current Sorrel Log", 160, row);
  grid->addWidget(load_current_btn, 0, 3);

  // `activated` comes from the user alone, never from setting the choices.
  QObject::connect(log_file_dropdown, &QComboBox::activated, row, [this](int index) {
    if (controller) controller->on_log_file_selected(log_file_dropdown->itemText(index).toStdString());
  });
  QObject::connect(browse_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&SorrelSupportToolController::browse_log_file); });
  QObject::connect(load_current_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&SorrelSupportToolController::load_current_sorrel_log); });
  return row;
}

QWidget* LogViewerTab::build_level_band() {
  QFrame* row = band(frame);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(5, 5, 5, 5);
  line->addWidget(bold_label("Log Levels:", row));
  const auto ticked_box = [&](const char* text) {
    auto* box = new QCheckBox(text, row);
    box->setChecked(true);
    line->addWidget(box);
    QObject::connect(box, &QCheckBox::toggled, row,
                     [this] { call_controller(&SorrelSupportToolController::apply_log_filters); });
    return box;
  };
  lv_show_info = ticked_box("Info");
  lv_show_debug = ticked_box("Debug");
  lv_show_warning = ticked_box("Warning");
  lv_show_trace = ticked_box("Trace");
  lv_show_error = ticked_box("Error");
  lv_show_other = ticked_box("Other");
  line->addStretch(1);
  return row;
}

QWidget* LogViewerTab::build_search_band() {
  QFrame* row = band(frame);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(5, 5, 5, 5);
  line->addWidget(bold_label("From:", row));
  lv_from_entry = entry(155, DATE_PLACEHOLDER, row);
  line->addWidget(lv_from_entry);
  from_picker_btn = fixed_button("📅", 30, row);
  line->addWidget(from_picker_btn);
  line->addWidget(bold_label("To:", row));
  lv_to_entry = entry(155, DATE_PLACEHOLDER, row);
  line->addWidget(lv_to_entry);
  to_picker_btn = fixed_button("📅", 30, row);
  line->addWidget(to_picker_btn);
  auto* glass = new QLabel("🔍", row);
  set_pixel_size(glass, 14);
  line->addWidget(glass);
  lv_keyword_entry = entry(200, "Keyword search…", row);
  line->addWidget(lv_keyword_entry);
  apply_btn = fixed_button("Apply Filters", 100, row);
  line->addWidget(apply_btn);
  clear_btn = fixed_button("Clear Filters", 100, row);
  clear_btn->setStyleSheet(QString("QPushButton { padding-left: 2px; padding-right: 2px; }") + GRAY_BUTTON);
  line->addWidget(clear_btn);
  line->addStretch(1);

  const auto apply = [this] { call_controller(&SorrelSupportToolController::apply_log_filters); };
  for (QLineEdit* field : {lv_from_entry, lv_to_entry, lv_keyword_entry}) {
    QObject::connect(field, &QLineEdit::returnPressed, row, apply);
  }
  QObject::connect(apply_btn, &QPushButton::clicked, row, apply);
  QObject::connect(clear_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&SorrelSupportToolController::clear_log_filters); });
  QObject::connect(from_picker_btn, &QPushButton::clicked, row, [this] { open_date_time_picker(lv_from_entry); });
  QObject::connect(to_picker_btn, &QPushButton::clicked, row, [this] { open_date_time_picker(lv_to_entry); });
  return row;
}

QWidget* LogViewerTab::build_stats_band() {
  QFrame* row = band(frame);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(5, 5, 5, 5);
  line->setSpacing(5);
  const auto stats_label = [&](const char* text) {
    auto* label = new QLabel(text, row);
    set_pixel_size(label, 11);
    label->setStyleSheet("color: #bebebe;");
    line->addWidget(label);
    return label;
  };
  lv_line_count = stats_label("No log loaded");
  lv_level_summary = stats_label("");
  lv_progress = new QProgressBar(row);
  lv_progress->setRange(0, 1000);
  lv_progress->setTextVisible(false);
  lv_progress->setFixedWidth(160);
  lv_progress->hide();
  line->addWidget(lv_progress);
  line->addStretch(1);
  const auto stats_button = [&](const QString& text, int width) {
    QPushButton* button = fixed_button(text, width, row);
    set_pixel_size(button, 12);
    line->addWidget(button);
    return button;
  };
  bottom_btn = stats_button("⬇ Bottom", 70);
  top_btn = stats_button("⬆ Top", 60);
  export_btn = stats_button("💾 Export Visible", 110);
  copy_btn = stats_button("📋 Copy Visible", 110);

  QObject::connect(bottom_btn, &QPushButton::clicked, row, [this] { _scroll_to_bottom(); });
  QObject::connect(top_btn, &QPushButton::clicked, row, [this] { _scroll_to_top(); });
  QObject::connect(export_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&SorrelSupportToolController::export_filtered_log); });
  QObject::connect(copy_btn, &QPushButton::clicked, row,
                   [this] { call_controller(&SorrelSupportToolController::copy_filtered_to_clipboard); });
  return row;
}

std::array<QCheckBox*, LOG_LEVEL_COUNT> LogViewerTab::level_boxes() const {
  // LogLevel order.
  return {lv_show_info, lv_show_debug, lv_show_warning, lv_show_trace, lv_show_error, lv_show_other};
}

QString LogViewerTab::log_file_var() const { return log_file_dropdown->currentText(); }

void LogViewerTab::set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) {
  const QSignalBlocker quiet(log_file_dropdown);
  log_file_dropdown->clear();
  for (const auto& name : names) log_file_dropdown->addItem(QString::fromStdString(name));
  log_file_dropdown->setCurrentIndex(log_file_dropdown->findText(QString::fromStdString(shown), Qt::MatchExactly));
}

View::LogFilterControls LogViewerTab::filter_controls() const {
  View::LogFilterControls controls;
  const auto boxes = level_boxes();
  for (std::size_t level = 0; level < LOG_LEVEL_COUNT; ++level) controls.levels[level] = boxes[level]->isChecked();
  controls.from_text = lv_from_entry->text().toStdString();
  controls.to_text = lv_to_entry->text().toStdString();
  controls.keyword_text = lv_keyword_entry->text().toStdString();
  return controls;
}

void LogViewerTab::render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) {
  lv_progress->hide();
  lv_textbox->set_lines(lines, QString::fromStdString(keyword));
  lv_line_count->setText(QString::fromStdString(line_count_text(lines.size(), total_lines)));
}

void LogViewerTab::update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) {
  lv_level_summary->setText(QString::fromStdString(level_summary_text(counts)));
}

void LogViewerTab::reset_log_filters() {
  lv_from_entry->clear();
  lv_to_entry->clear();
  lv_keyword_entry->clear();
  for (QCheckBox* box : level_boxes()) {
    const QSignalBlocker quiet(box);
    box->setChecked(true);
  }
}

void LogViewerTab::show_log_text(const std::string& text) { lv_textbox->set_text(QString::fromStdString(text)); }

void LogViewerTab::append_log_text(const std::string& text) { lv_textbox->append_text(QString::fromStdString(text)); }

void LogViewerTab::show_log_progress(const std::string& name, double fraction) {
  lv_progress->setToolTip(QString("Loading %1…").arg(QString::fromStdString(name)));
  lv_progress->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
  lv_progress->show();
}

void LogViewerTab::_scroll_to_top() { lv_textbox->scroll_to_top(); }

void LogViewerTab::_scroll_to_bottom() { lv_textbox->scroll_to_bottom(); }

void LogViewerTab::open_date_time_picker(QLineEdit* target) {
  auto* picker = new DateTimePicker(frame->window(), target, picker_clock);
  open_picker = picker;
  picker->show();
}

}  // namespace sorrel
