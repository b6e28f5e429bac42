/*
 * Passes status and drawing calls on to the tab, which is asked for again at each call; while
 * there is none the call is dropped, not queued, so nothing of it appears later.
 */
#include "ui/tabs/summary_page.h"

#include <utility>

#include "ui/tabs/summary_tab.h"

namespace sorrel {

SummaryPage::SummaryPage(std::function<void(bool)> open, std::function<SummaryTab*()> tab)
    : open_(std::move(open)), tab_(std::move(tab)) {}

void SummaryPage::ensure_summary_tab() { open_(true); }

// Adds the page but leaves the user on the present tab.
void SummaryPage::add_summary_tab() { open_(false); }

void SummaryPage::set_bt_action_status(const std::string& text) {
  if (SummaryTab* tab = tab_()) tab->set_bt_action_status(text);
}

void SummaryPage::set_conn_action_status(const std::string& text) {
  if (SummaryTab* tab = tab_()) tab->set_conn_action_status(text);
}

void SummaryPage::show_summary_placeholder() {
  if (SummaryTab* tab = tab_()) tab->show_placeholder();
}

void SummaryPage::render_section(const std::string& section_id, const Value& data, const SummaryContext& context) {
  if (SummaryTab* tab = tab_()) tab->render_section(section_id, data, context);
}

}  // namespace sorrel
