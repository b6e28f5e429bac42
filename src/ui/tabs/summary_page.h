#pragma once

#include <functional>

#include "controller/summary_view.h"

namespace sorrel {

class SummaryTab;

// The Summary port. The page and its tab come with the first `ensure_summary_tab`; before that,
// status lines and drawings have nothing to go to.
class SummaryPage : public SummaryView {
 public:
  // `open` adds the page when missing and, when told, switches to it; `tab` gives the page's tab,
  // null before.
  SummaryPage(std::function<void(bool switch_to)> open, std::function<SummaryTab*()> tab);

  void ensure_summary_tab() override;
  void add_summary_tab() override;
  void set_bt_action_status(const std::string& text) override;
  void set_conn_action_status(const std::string& text) override;
  void show_summary_placeholder() override;
  void render_section(const std::string& section_id, const Value& data, const SummaryContext& context) override;

 private:
  std::function<void(bool)> open_;
  std::function<SummaryTab*()> tab_;
};

}  // namespace sorrel
