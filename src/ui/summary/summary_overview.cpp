// The Summary's Overview: the connectivity and Bluetooth cards with their repairs.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/summary_controller.h"
#include "diagnostics/diagnostics_collector.h"
#include "ui/summary/summary_values.h"
#include "ui/tabs/summary_tab.h"
#include "ui/ui_thread.h"

namespace sorrel {
namespace {

using namespace summary_values;

// Draws a one-pixel line across a card. The margins sit on a wrapping layout because the frame
// itself is the line; its 15 pixels left and right match the rows the cards place below it, and
// `top` is the gap above.
QFrame* add_rule(QVBoxLayout* layout, QWidget* parent, int top) {
  auto* rule = new QFrame(parent);
  rule->setFixedHeight(1);
  rule->setStyleSheet("background: #b3b3b3; border: none;");
  auto* holder = new QHBoxLayout;
  holder->setContentsMargins(15, top, 15, 0);
  holder->addWidget(rule);
  layout->addLayout(holder);
  return rule;
}

QLabel* status_line(QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(11);
  label->setFont(font);
  label->setStyleSheet("color: gray;");
  // A long verdict wraps inside the card; it never widens the page.
  label->setWordWrap(true);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // With its width hint ignored the label could be squeezed away beside a button; 60 pixels is the
  // floor that keeps it visible.
  label->setMinimumWidth(60);
  return label;
}

// Why a bundle's Overview offers no repair.
const char* const REPAIRS_UNAVAILABLE =
    "Repairs are unavailable: they act on the computer the tool runs on, and this summary is read from a bundle.";

// In a bundle's Overview the status line says why the repairs are unavailable, and no repair's
// status ever reaches it.
QLabel* repair_status_line(QWidget* parent, const report::BundleSummary* bundle) {
  QLabel* label = status_line(parent);
  if (bundle) {
    label->setObjectName("repairsUnavailable");
    label->setText(REPAIRS_UNAVAILABLE);
  }
  return label;
}

// Makes a repair button that calls `operation`, a pointer to a `SummaryController` member
// function, when clicked. A non-null `bundle` leaves the button drawn but disabled. The controller
// pointer is copied when the card is drawn, so a controller set later reaches these buttons only
// once the Overview is drawn again.
template <typename Operation>
QPushButton* action_button(const QString& text, int width, QWidget* parent, SummaryController* controller,
                           Operation operation, const report::BundleSummary* bundle) {
  auto* button = new QPushButton(text, parent);
  button->setFixedWidth(width);
  button->setEnabled(bundle == nullptr);
  // The button is also the connection's context object, so the connection ends with the button
  // when its card is deleted.
  QObject::connect(button, &QPushButton::clicked, button, [controller, operation] {
    if (controller) (controller->*operation)();
  });
  return button;
}

// Posts `text` to `label` unless the label is gone by then.
void post_label_text(const QPointer<QLabel>& label, const std::string& text) {
  // A null pointer means that there is no label to write to, for example because its card was
  // deleted, and the text is dropped.
  if (!label) return;
  QLabel* target = label.data();
  // The text is converted and captured by value, so the caller's string need not live until the
  // posted call runs.
  post_to_ui_thread(target, [target, value = QString::fromStdString(text)] { target->setText(value); });
}

}  // namespace

// Writes to the label that the last Overview of this computer stored. A bundle's Overview stores
// none, so its explanation of why repairs are unavailable is not overwritten from here.
void SummaryTab::set_bt_action_status(const std::string& text) { post_label_text(bt_action_status, text); }

void SummaryTab::set_conn_action_status(const std::string& text) { post_label_text(conn_action_status, text); }

// Adds the connectivity card and, under a rule, its recheck button and status line. The same
// `status` text serves as a row and as the badge.
QFrame* SummaryTab::add_connectivity_card(const Value& data, const report::BundleSummary* bundle) {
  const Value connectivity = section_of(data, "connectivity");
  const Value sorrel_info = section_of(data, "sorrel_info");
  const QString status = shown(connectivity, "status", "Unknown");
  // A connected status forces the description to "OK", whatever the `error` entry holds; otherwise
  // the recorded error is shown.
  const QString description = status == "Connected" ? "OK" : shown(connectivity, "error", "OK");
  // The order of the tests matters: "Connected" is a success, a missing status stays neutral
  // because nothing was established, and any other text counts as an error.
  const QString type = status == "Connected" ? "success" : missing(connectivity, "status") ? "normal" : "error";
  QFrame* card = create_info_card("Sorrel Connectivity",
                                  {{"API Hostname", shown(sorrel_info, "host", "N/A")},
                                   {"Status", status},
                                   {"Status Code", shown(connectivity, "code", "N/A")},
                                   {"Status Description", description}},
                                  status, type);
  // The cast is unchecked and relies on `create_info_card` giving its card a QVBoxLayout. A change
  // of layout there has to be matched here and in the Bluetooth card.
  auto* layout = static_cast<QVBoxLayout*>(card->layout());
  add_rule(layout, card, 2);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(15, 5, 15, 8);
  row->setSpacing(10);
  row->addWidget(
      action_button("Recheck Connectivity", 175, card, controller, &SummaryController::recheck_connectivity, bundle));
  QLabel* line = repair_status_line(card, bundle);
  // Only the line of a live Overview becomes the target of `set_conn_action_status`. A bundle's
  // line keeps the object name and text that `repair_status_line` gave it.
  if (!bundle) {
    line->setObjectName("connActionStatus");
    conn_action_status = line;
  }
  // The stretch gives the line all the width the button leaves; its own hint asks for none.
  row->addWidget(line, 1);
  layout->addLayout(row);
  return card;
}

// Adds the Bluetooth card. One chain of tests picks badge and type together, and the type then
// also decides whether a service restart is offered.
QFrame* SummaryTab::add_bluetooth_card(const Value& data, const report::BundleSummary* bundle) {
  const Value bluetooth = section_of(data, "bluetooth_info");
  QString badge;
  QString type;
  // Missing data is asked about before the flag is read, so an adapter the bundle says nothing
  // about gets a neutral badge and no verdict.
  if (missing(bluetooth, "adapter_found")) {
    badge = not_in_bundle();
    type = "normal";
  } else if (!flag(bluetooth, "adapter_found")) {
    badge = "Not Found";
    type = "error";
  } else if (value_or(bluetooth, "status", nullptr) != "OK") {
    badge = shown(bluetooth, "status", "Unavailable");
    type = "error";
  } else if (missing(bluetooth, "meets_requirement")) {
    badge = not_in_bundle();
    type = "normal";
  } else if (flag(bluetooth, "meets_requirement")) {
    // For example, an adapter that is found, has status "OK" and meets the requirement ends here
    // as "success" and gets no restart button; the same adapter below the requirement ends as
    // "warning" and gets one.
    badge = "v4.0+ \u2713";
    type = "success";
  } else {
    badge = "Below v4.0";
    type = "warning";
  }
  QFrame* card = create_info_card("Bluetooth Adapter",
                                  {{"Adapter", shown(bluetooth, "adapter_name", "N/A")},
                                   {"Version", shown(bluetooth, "version", "N/A")},
                                   {"Status", shown(bluetooth, "status", "N/A")},
                                   {"Meets Requirement (v4.0+)", yes_no(bluetooth, "meets_requirement", "Yes", "No")}},
                                  badge, type);
  auto* layout = static_cast<QVBoxLayout*>(card->layout());
  add_rule(layout, card, 5);
  auto* block = new QVBoxLayout;
  block->setContentsMargins(15, 8, 15, 10);
  block->setSpacing(0);
  auto* title = new QLabel("Troubleshooting Actions", card);
  QFont font = title->font();
  font.setPixelSize(12);
  font.setBold(true);
  title->setFont(font);
  title->setContentsMargins(0, 0, 0, 6);
  block->addWidget(title);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // Every type but "success" gets the restart button, the neutral ones included. In a bundle's
  // Overview it appears too, but `action_button` has disabled it.
  if (type != "success") {
    auto* restart = action_button("Restart Bluetooth Service", 190, card, controller,
                                  &SummaryController::restart_bt_service, bundle);
    restart->setObjectName("restartBtButton");
    buttons->addWidget(restart);
  }
  auto* recheck =
      action_button("Recheck Bluetooth Adapter", 200, card, controller, &SummaryController::recheck_bt_status, bundle);
  recheck->setObjectName("recheckBtButton");
  buttons->addWidget(recheck);
  // The trailing stretch keeps the buttons at the left, with or without the restart button.
  buttons->addStretch(1);
  block->addLayout(buttons);
  QLabel* line = repair_status_line(card, bundle);
  // As in the connectivity card, only a live line is stored for later status texts.
  if (!bundle) {
    line->setObjectName("btActionStatus");
    bt_action_status = line;
  }
  line->setContentsMargins(0, 6, 0, 0);
  block->addWidget(line);
  layout->addLayout(block);
  return card;
}

// Overview of this computer. The three collector answers are arguments, so they are obtained
// before `draw_overview` clears the page; the old content stays up until they are there. The null
// bundle enables the repairs.
void SummaryTab::render_overview(const Value& data, const DiagnosticsCollector& collector) {
  draw_overview(data,
                {{"Debug Mode", q(collector.get_debug_status())},
                 {"GPO Deployed", q(collector.check_gpo_status())},
                 {"Last Logon was Sorrel", q(collector.check_last_logon_was_sorrel())}},
                nullptr);
}

// Overview of a bundle: the same three rows in the same order, taken from recorded values, so the
// collector is not asked about this computer. The drawing uses `bundle` only during the call; the
// buttons do not keep it.
void SummaryTab::render_overview(const Value& data, const report::BundleSummary& bundle) {
  draw_overview(data,
                {{"Debug Mode", q(bundle.debug_status)},
                 {"GPO Deployed", q(bundle.gpo_status)},
                 {"Last Logon was Sorrel", q(bundle.last_logon_was_sorrel)}},
                &bundle);
}

// Draws the page for both sources, card by card from top to bottom. `asked` holds the rows whose
// values come from outside `data`, and a null `bundle` means the computer the tool runs on.
void SummaryTab::draw_overview(const Value& data, const CardRows& asked, const report::BundleSummary* bundle) {
  clear_content();
  highlight_section("overview");
  create_section_header("Diagnostic Overview", "\U0001F4CA");
  add_connectivity_card(data, bundle);

  const Value system = section_of(data, "system_info");
  const Value time_sync = section_of(data, "time_sync");
  create_info_card("System Information", {{"Hostname", shown(system, "hostname", "N/A")},
                                          {"Username", shown(system, "username", "N/A")},
                                          {"OS", shown(system, "os", "N/A")},
                                          {"Build", shown(system, "build", "N/A")},
                                          {"Architecture", shown(system, "architecture", "N/A")},
                                          {"Processor", shown(system, "processor", "N/A")},
                                          {"Time Zone", shown(time_sync, "timezone", "N/A")}});

  const QString sync_status = shown(time_sync, "sync_status", "Unknown");
  // The badge repeats the sync status. "Synchronized" is a success, a missing status is neutral,
  // and any other text is a warning.
  create_info_card("Time Synchronization",
                   {{"Time Source", shown(time_sync, "time_source", "N/A")}, {"Sync Status", sync_status}}, sync_status,
                   sync_status == "Synchronized"       ? "success"
                   : missing(time_sync, "sync_status") ? "normal"
                                                       : "warning");

  const Value sorrel_info = section_of(data, "sorrel_info");
  const bool installed = flag(sorrel_info, "installed");
  CardRows rows = {{"Installed", yes_no(sorrel_info, "installed", "Yes", "No")},
                   {"Version", shown(sorrel_info, "version", "N/A")}};
  // The rows in `asked` follow Installed and Version, which makes five rows with the three that
  // both callers pass.
  rows.insert(rows.end(), asked.begin(), asked.end());
  // `installed` alone cannot tell "no" from "not recorded", so missing data is caught here before
  // the badge can say "Not Installed".
  if (missing(sorrel_info, "installed")) {
    create_info_card("Sorrel Information", rows, not_in_bundle(), "normal");
  } else {
    create_info_card("Sorrel Information", rows, installed ? "Installed" : "Not Installed",
                     installed ? "success" : "error");
  }

  const Value security = section_of(data, "security_info");
  create_info_card("Security", {{"Bitlocker", shown(security, "bitlocker", "Unknown")},
                                {"Antivirus", shown(security, "antivirus", "N/A")},
                                {"TPM Present", shown(security, "tpm_present", "N/A")}});
  add_bluetooth_card(data, bundle);
}

}  // namespace sorrel
