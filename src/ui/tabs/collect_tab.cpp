/*
 * Builds the Collect page once, from top to bottom: the options band, the controls band with the
 * progress bar and status line, and a results area that starts hidden. The constructor runs the
 * build functions, and they fill the widget pointers that the port methods later read and change,
 * so those methods need a finished constructor. A click travels from its button to `controller` or
 * `recorder`; both start as null, so each handler tests its pointer at the time of the click. The
 * box and bar helpers near the top serve the text and progress posted while a run goes on.
 */
#include "ui/tabs/collect_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "controller/collect_controller.h"
#include "controller/log_level.h"
#include "controller/reproduction_recorder.h"
#include "ui/ui_thread.h"
#include "ui/widgets/bold_label.h"
#include "ui/widgets/tooltip.h"

namespace sorrel {
namespace {

// The bar counts whole steps, so a fraction is shown to the nearest thousandth: 0.5 becomes step
// 500.
constexpr int PROGRESS_STEPS = 1000;

// Hidden widgets keep their place in the layout, so showing them again puts them back where they were.
void hide_keeping_place(QWidget* widget) {
  // sizePolicy() returns a copy, so the changed policy has no effect until it is set back on the
  // widget.
  QSizePolicy policy = widget->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget->setSizePolicy(policy);
  widget->hide();
}

// A cancelled dialog returns an empty string, which becomes nullopt so that callers need not treat
// "" as a path. A chosen folder gets the platform's separators: on Windows "C:/Logs" becomes
// "C:\Logs".
std::optional<std::string> folder_dialog_of(QWidget* parent, const std::string& start_folder) {
  const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), QString::fromStdString(start_folder));
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen).toStdString();
}

}  // namespace

// The expanding policy treats the requested height as a starting point: the box grows into spare
// room and may shrink below the request, down to 40 pixels.
ResultsBox::ResultsBox(QWidget* parent) : QPlainTextEdit(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumHeight(40);
}

// The layout caches size hints, so updateGeometry() must follow the new height; without it the box
// would keep its old size until something else caused a new layout.
void ResultsBox::set_requested_height(int height) {
  requested_height_ = height;
  updateGeometry();
}

QSize ResultsBox::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), requested_height_}; }

// Inserts through a cursor of its own, not the widget's, so the new text never replaces what the
// user has selected. No line break is added: a caller that wants lines must end `text` with "\n".
void ResultsBox::append_text(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  // The maximum is read after the insertion because the new text may have raised it.
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// The inverse of set_progress_fraction(): value 250 in a range of 0 to 1000 gives 0.25. The
// maximum must be above the minimum, since their difference is the divisor.
double progress_fraction(const QProgressBar& bar) {
  return static_cast<double>(bar.value() - bar.minimum()) / static_cast<double>(bar.maximum() - bar.minimum());
}

// Clamping comes first, so a fraction of 1.2 fills the bar instead of passing a value outside the
// range, which QProgressBar would ignore. Rounding picks the nearest step: 0.3337 of 1000 steps is
// 333.7 and shows as 334.
void set_progress_fraction(QProgressBar& bar, double fraction) {
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  bar.setValue(bar.minimum() + static_cast<int>(std::lround(clamped * (bar.maximum() - bar.minimum()))));
}

// Only the results row stretches, so extra window height goes to the results and the two bands
// above keep their natural height. The widgets are children of `frame` and are destroyed with it;
// `page_` then turns null, which the posting methods test.
CollectTab::CollectTab(QWidget* frame_, const std::string& output_default) : frame(frame_), page_(frame_) {
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnStretch(0, 1);
  grid->addWidget(build_options_band(), 0, 0);
  grid->addWidget(build_controls_band(), 1, 0);
  grid->addWidget(build_results_area(), 2, 0);
  grid->setRowStretch(2, 1);
  // This has to come after build_options_band(), which creates the entry.
  output_path->setText(QString::fromStdString(output_default));
  // The window is looked up when the dialog opens, not here, so the dialog gets the right parent
  // even if `frame` is placed in its window later.
  folder_dialog = [this](const std::string& start_folder) { return folder_dialog_of(frame->window(), start_folder); };
}

// The options take the spare width (stretch 1), while the log level panel stays as wide as its
// contents need.
QWidget* CollectTab::build_options_band() {
  auto* band = new QWidget(frame);
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(5);
  row->addWidget(build_collection_options(), 1);
  row->addWidget(build_loglevel_panel(), 0);
  return band;
}

// Everything built here is a child of one frame, kept as `options_panel`, so
// show_recording_phase() can disable the whole set with a single call. A control that must stay
// usable during a recording belongs outside this panel.
QWidget* CollectTab::build_collection_options() {
  auto* panel = new QFrame(frame);
  panel->setObjectName("panel");
  panel->setFrameShape(QFrame::StyledPanel);
  options_panel = panel;
  auto* grid = new QGridLayout(panel);
  grid->setColumnStretch(1, 1);
  grid->addWidget(bold_label("Collection Options:", panel, 14), 0, 0, 1, 3, Qt::AlignLeft);

  grid->addWidget(new QLabel("Output Path:", panel), 1, 0);
  output_path = new QLineEdit(panel);
  grid->addWidget(output_path, 1, 1);
  browse_btn = new QPushButton("Browse", panel);
  browse_btn->setFixedWidth(80);
  // The button is also the connection's context object, so the handler is disconnected when the
  // button is destroyed.
  QObject::connect(browse_btn, &QPushButton::clicked, browse_btn, [this] {
    if (controller) controller->browse_output();
  });
  grid->addWidget(browse_btn, 1, 2);

  grid->addWidget(new QLabel("Time to collect:", panel), 2, 0);
  auto* time_row = new QHBoxLayout;
  // Free text without a validator: collection_options() hands on whatever was typed, so checking
  // that it is a number is left to the receiver.
  time_value = new QLineEdit("1", panel);
  time_value->setFixedWidth(80);
  time_unit_var = new QComboBox(panel);
  // These words are data as well as labels: collection_options() passes the current text on as the
  // time unit, so rewording an entry changes what the controller receives.
  time_unit_var->addItems({"Hour(s)", "Day(s)"});
  time_unit_var->setFixedWidth(90);
  time_row->addWidget(time_value);
  time_row->addWidget(time_unit_var);
  time_row->addStretch(1);
  grid->addLayout(time_row, 2, 1);

  auto* checks = new QGridLayout;
  checks->setHorizontalSpacing(20);
  const auto ticked_box = [panel](const char* text) {
    auto* box = new QCheckBox(text, panel);
    box->setChecked(true);
    return box;
  };
  collect_sorrel_logs = ticked_box("Collect Sorrel Logs");
  export_app_logs = ticked_box("Application Event Logs");
  export_sec_logs = ticked_box("Security Event Logs");
  export_tls = ticked_box("TLS Settings");
  checks->addWidget(collect_sorrel_logs, 0, 0);
  checks->addWidget(export_app_logs, 0, 1);
  checks->addWidget(export_sec_logs, 1, 0);
  checks->addWidget(export_tls, 1, 1);
  // Opt-in, unticked: with it off the archive is what it always was.
  redact_personal_data = new QCheckBox("Redact personal data", panel);
  redact_personal_data->setChecked(false);
  redact_tip = new Tooltip(redact_personal_data,
                           "Replaces user, computer and domain names, e-mail, IP and MAC addresses, SIDs and device "
                           "names by tokens; leaves the event logs out; writes the token map beside the archive");
  checks->addWidget(redact_personal_data, 2, 0);
  // A redacted archive leaves the event logs out: their boxes say so while it is ticked.
  QObject::connect(redact_personal_data, &QCheckBox::toggled, redact_personal_data, [this](bool redact) {
    // Disabling leaves the ticks as they are, so the user's choice is back when redaction is
    // turned off. It also means that collection_options() can report both event logs as wanted
    // together with `redact`; the receiver has to let `redact` win.
    for (QCheckBox* box : {export_app_logs, export_sec_logs}) {
      box->setEnabled(!redact);
      box->setToolTip(redact ? "Left out while \"Redact personal data\" is ticked: event logs cannot be redacted"
                             : QString());
    }
  });
  // Opt-in, unticked, and only for a recorded reproduction.
  include_network_trace = new QCheckBox("Include network trace", panel);
  include_network_trace->setChecked(false);
  network_trace_tip = new Tooltip(include_network_trace,
                                  "Record Reproduction only: captures network traffic with pktmon (or netsh trace) "
                                  "into the archive, at most 512 MB; left out when redacting");
  checks->addWidget(include_network_trace, 2, 1);
  // Column 3 holds no box and takes the spare width, which keeps the boxes together at the left.
  checks->setColumnStretch(3, 1);
  grid->addLayout(checks, 3, 0, 1, 3);
  return panel;
}

// The level's enum value doubles as the button's id in the group. loglevel_choice() casts that id
// back to a level and set_loglevel_choice() finds the button by it, so the values must not be
// negative: Qt uses -1 for "none". `tooltip` is the member that receives the new tooltip.
QRadioButton* CollectTab::add_loglevel_button(ProductLogLevel level, const QString& tip, Tooltip*& tooltip) {
  auto* button = new QRadioButton(QString::fromStdString(level_button_text(level)), frame);
  loglevel_var->addButton(button, static_cast<int>(level));
  tooltip = new Tooltip(button, tip);
  // `clicked` comes from the user only; selecting the button in code does not write the level.
  QObject::connect(button, &QRadioButton::clicked, button, [this] {
    if (controller) controller->set_log_level();
  });
  return button;
}

QWidget* CollectTab::build_loglevel_panel() {
  auto* panel = new QFrame(frame);
  panel->setObjectName("panel");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(bold_label("Log Level:", panel, 14));

  auto* current = new QHBoxLayout;
  current->setSpacing(6);
  current->addWidget(bold_label("Current Level:", panel));
  // This text stands until set_loglevel_status() is first called.
  loglevel_status = new QLabel("Checking...", panel);
  current->addWidget(loglevel_status);
  current->addStretch(1);
  column->addLayout(current);

  // The group has to exist before the first add_loglevel_button() call, which adds its button to
  // it.
  loglevel_var = new QButtonGroup(panel);
  loglevel_var->setExclusive(true);
  auto* radios = new QHBoxLayout;
  radios->setSpacing(12);
  loglevel_info = add_loglevel_button(ProductLogLevel::info, "Standard", info_tip);
  loglevel_debug = add_loglevel_button(ProductLogLevel::debug, "Detailed for troubleshooting", debug_tip);
  loglevel_trace = add_loglevel_button(ProductLogLevel::trace, "Most verbose", trace_tip);
  for (QRadioButton* button : {loglevel_info, loglevel_debug, loglevel_trace}) radios->addWidget(button);
  radios->addStretch(1);
  // A preselection for display only: setChecked() does not emit `clicked`, so no level is written.
  loglevel_debug->setChecked(true);
  column->addLayout(radios);

  column->addWidget(bold_label("Log Management:", panel, 14));
  // "&&" shows one ampersand rather than marking a mnemonic.
  rename_btn = new QPushButton("Rename && Reset Sorrel Log", panel);
  QObject::connect(rename_btn, &QPushButton::clicked, rename_btn, [this] {
    if (controller) controller->rename_log();
  });
  column->addWidget(rename_btn, 0, Qt::AlignLeft);
  column->addStretch(1);
  return panel;
}

QWidget* CollectTab::build_controls_band() {
  auto* band = new QWidget(frame);
  auto* column = new QVBoxLayout(band);
  column->setContentsMargins(10, 0, 10, 5);
  collect_btn = new QPushButton("Collect Diagnostics", band);
  collect_btn->setObjectName("collectButton");
  collect_btn->setFont(bold_font(*collect_btn, 14));
  collect_btn->setFixedHeight(40);
  QObject::connect(collect_btn, &QPushButton::clicked, collect_btn, [this] {
    if (controller) controller->start_collection();
  });
  record_btn = new QPushButton("Record Reproduction", band);
  record_btn->setObjectName("recordButton");
  record_btn->setFont(bold_font(*record_btn, 14));
  record_btn->setFixedHeight(40);
  record_btn->setToolTip(
      "Raises the product's log level to Trace while the user reproduces the problem, then "
      "puts it back and collects exactly that time");
  // One button starts and stops, and the phase last given to show_recording_phase() decides which.
  // update_record_button() disables it while a recording is starting or stopping, so a user's
  // click gets to the start branch only from idle.
  QObject::connect(record_btn, &QPushButton::clicked, record_btn, [this] {
    if (!recorder) return;
    if (recording_phase == RecordingPhase::recording) {
      recorder->stop_recording();
    } else {
      recorder->start_recording();
    }
  });
  // "Collect Diagnostics" stays centred: the record button takes the right one of two equal side columns.
  auto* buttons = new QGridLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setColumnStretch(0, 1);
  buttons->setColumnStretch(2, 1);
  buttons->addWidget(collect_btn, 0, 1);
  auto* record_row = new QHBoxLayout;
  record_row->setContentsMargins(10, 0, 0, 0);
  record_row->addWidget(record_btn);
  // The recording's own time: it ends by itself after this many minutes.
  recording_limit = new QSpinBox(band);
  // The range keeps value() between 1 and 240, so recording_choices() can turn it into minutes
  // without a check.
  recording_limit->setRange(1, 240);
  recording_limit->setValue(15);
  // Prefix and suffix are display only: the box shows "max 15 min" while value() stays 15.
  recording_limit->setPrefix("max ");
  recording_limit->setSuffix(" min");
  recording_limit->setAccelerated(true);
  recording_limit->setToolTip("A recording stops by itself after this many minutes");
  recording_limit->setAccessibleName("Recording stops after (minutes)");
  record_row->addWidget(recording_limit, 0, Qt::AlignVCenter);
  record_row->addStretch(1);
  buttons->addLayout(record_row, 0, 2);
  column->addLayout(buttons);

  progress = new QProgressBar(band);
  progress->setRange(0, PROGRESS_STEPS);
  progress->setValue(0);
  progress->setTextVisible(false);
  auto* progress_row = new QHBoxLayout;
  progress_row->setContentsMargins(10, 0, 10, 0);
  progress_row->addWidget(progress);
  column->addLayout(progress_row);

  status_label = new QLabel("Ready", band);
  status_label->setAlignment(Qt::AlignCenter);
  column->addWidget(status_label);
  return band;
}

// The results frame and View Summary keep their space while hidden, so the controls above do not
// jump when a run reveals them.
QWidget* CollectTab::build_results_area() {
  results_frame = new QWidget(frame);
  auto* grid = new QGridLayout(results_frame);
  grid->setContentsMargins(20, 0, 20, 10);
  grid->setColumnStretch(0, 1);
  grid->addWidget(bold_label("Results:", results_frame, 12), 0, 0, Qt::AlignLeft);
  results_text = new ResultsBox(results_frame);
  grid->addWidget(results_text, 1, 0);
  grid->setRowStretch(1, 1);
  view_summary_btn = new QPushButton("\U0001F4CA View Summary", results_frame);
  view_summary_btn->setObjectName("viewSummaryButton");
  view_summary_btn->setFont(bold_font(*view_summary_btn, 14));
  view_summary_btn->setFixedHeight(40);
  view_summary_btn->setMinimumWidth(180);
  // View Summary stays centred: the archive buttons take the right one of two equal side columns.
  auto* actions = new QGridLayout;
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setColumnStretch(0, 1);
  actions->setColumnStretch(2, 1);
  actions->addWidget(view_summary_btn, 0, 1);
  auto* archive_row = new QHBoxLayout;
  archive_row->setContentsMargins(10, 0, 0, 0);
  open_folder_btn = new QPushButton("\U0001F4C2 Open Folder", results_frame);
  open_folder_btn->setObjectName("openFolderButton");
  open_folder_btn->setToolTip("Open the folder that holds the archive");
  copy_path_btn = new QPushButton("\U0001F4CB Copy Path", results_frame);
  copy_path_btn->setObjectName("copyPathButton");
  copy_path_btn->setToolTip("Copy the archive's path");
  archive_row->addWidget(open_folder_btn);
  archive_row->addWidget(copy_path_btn);
  archive_row->addStretch(1);
  actions->addLayout(archive_row, 0, 2);
  grid->addLayout(actions, 2, 0);
  hide_keeping_place(view_summary_btn);
  // These two give up their width when hidden; the row keeps its height because View Summary holds
  // its place in it.
  open_folder_btn->hide();
  copy_path_btn->hide();
  // Showing the frame later does not bring out the three buttons, since each was hidden by itself
  // and needs its own show.
  hide_keeping_place(results_frame);
  return results_frame;
}

}  // namespace sorrel
