#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controller/summary_view.h"
#include "diagnostics/records.h"

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace sorrel {

class DiagnosticsCollector;
class SummaryController;

// Rows of an info card, in their order: label, shown value.
using CardRows = std::vector<std::pair<QString, QString>>;

// The "Summary" page: a sidebar of five sections and a scrolling content area that shows one of
// them, drawn afresh from the record each time. Widgets and drawing only; the sidebar and the
// repair buttons call the controller.
class SummaryTab {
 public:
  explicit SummaryTab(QWidget* frame);

  // Destroys the content and, once the user interface thread is idle, scrolls back to the top.
  void clear_content();
  void highlight_section(const std::string& section_id);
  void show_placeholder();

  QWidget* create_section_header(const QString& title, const QString& icon = QString());
  QFrame* create_info_card(const QString& title, const CardRows& rows = {}, const QString& status = QString(),
                           const QString& status_type = "normal");
  // Columns listed in `whole_columns` (identifiers such as GUIDs and registry types) keep their
  // texts whole; the others give way first when the view is narrow.
  QFrame* create_table(const QStringList& headers, const std::vector<QStringList>& rows,
                       std::vector<int> column_widths = {}, const std::vector<int>& whole_columns = {});
  // A rounded panel of the given background with a vertical layout of no margins or spacing.
  static std::pair<QFrame*, QVBoxLayout*> create_panel(const QString& object_name, const QString& background);

  // Draws the section of the sidebar named `section_id` with its own operation below; an unknown
  // name draws nothing.
  void render_section(const std::string& section_id, const Value& data, const SummaryContext& context);
  void render_overview(const Value& data, const DiagnosticsCollector& collector);
  void render_registry(const Value& data, const DiagnosticsCollector& collector);
  // The same from a bundle: what the live drawings ask the computer comes from the bundle, and the
  // repairs, which act on this computer, are unavailable.
  void render_overview(const Value& data, const report::BundleSummary& bundle);
  void render_registry(const Value& data, const report::BundleSummary& bundle);
  // The band above the content naming the bundle shown; null hides it.
  void show_bundle_band(const report::BundleSummary* bundle);
  void render_network(const Value& data, bool export_tls);
  void render_cred_providers(const Value& data);
  void render_policy(const Value& data);

  // Post the text to the status line drawn last; dropped when that line is gone.
  void set_bt_action_status(const std::string& text);
  void set_conn_action_status(const std::string& text);

  QWidget* const frame;
  SummaryController* controller = nullptr;
  std::vector<std::pair<std::string, QPushButton*>> section_buttons;
  QFrame* sidebar = nullptr;
  QScrollArea* content_frame = nullptr;
  QPointer<QLabel> conn_action_status;
  QPointer<QLabel> bt_action_status;
  QFrame* bundle_band = nullptr;
  QLabel* bundle_band_text = nullptr;
  QPushButton* close_bundle_btn = nullptr;

 private:
  void build_bundle_band(QGridLayout* grid);
  // Adds a block below the others, across the content's width.
  void add_block(QWidget* block);
  // Adds `widget` as a block with `margin` pixels of space above and below it.
  void add_spaced_block(QWidget* widget, int margin);
  // A grey label standing in for an empty table.
  void add_empty_note(const QString& text, int margin);
  // `bundle` set: the repairs are unavailable and say why.
  QFrame* add_connectivity_card(const Value& data, const report::BundleSummary* bundle);
  QFrame* add_bluetooth_card(const Value& data, const report::BundleSummary* bundle);
  // The Overview with the Sorrel card's three values given.
  void draw_overview(const Value& data, const CardRows& asked, const report::BundleSummary* bundle);
  void draw_registry(const Value& data, const std::function<Value()>& gpo, const Value& uac);
  void add_registry_table(const Value& entries);
  void add_tls_part(const Value& tls_info, bool export_tls);
  void add_provider_table(const Value& entries, const QString& empty_text);
  QFrame* create_note_panel(const QString& text, int wrap_width);

  QWidget* content_ = nullptr;
  QVBoxLayout* content_layout_ = nullptr;
};

// Badge colours of a status type: background, text.
std::pair<QString, QString> badge_colours(const QString& status_type);

}  // namespace sorrel
