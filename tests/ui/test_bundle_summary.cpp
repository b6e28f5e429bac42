// The Summary of a support bundle: the values the live Summary showed for the computer that made
// it, "not in this bundle" for what the bundle does not hold, a band naming it, and no repairs.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/tool_paths.h"
#include "report/bundle.h"
#include "report/bundle_summary.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"
#include "ui/tabs/summary_tab.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
const std::string NOT_IN(report::NOT_IN_BUNDLE);
// The Summary's sections by the ids render_section takes; the comparison of all machines goes
// through each of them.
const char* const SECTION_IDS[] = {"overview", "registry_info", "network_info", "cred_providers", "policy_info"};

// Everything a drawn section shows, each text with where it stands: "<card> / <row>", "<card> /
// badge", "table <n> / <row> / <column>", "note <n>".
std::map<std::string, std::string> shown_texts(SummaryTab& tab) {
  // Texts are copied out as strings, so the map stays valid after the tab draws another section
  // and its labels are gone.
  std::map<std::string, std::string> texts;
  QWidget* content = tab.content_frame->widget();
  for (QFrame* card : content->findChildren<QFrame*>("infoCard")) {
    const std::string title = card->property("card_title").toString().toStdString();
    if (auto* badge = card->findChild<QLabel*>("statusBadge")) texts[title + " / badge"] = badge->text().toStdString();
    const auto keys = card->findChildren<QLabel*>("rowKey");
    const auto values = card->findChildren<QLabel*>("rowValue");
    // Keys and values are two separate lists, paired by their order in the card; a surplus in
    // either is left out.
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
      // The last character of the key label is dropped, so that a row is looked up as "System
      // Information / Hostname".
      texts[title + " / " + keys[i]->text().chopped(1).toStdString()] = values[i]->text().toStdString();
    }
  }
  int table_number = 0;
  for (QFrame* table : content->findChildren<QFrame*>("summaryTable")) {
    int row_number = 0;
    for (QFrame* row : table->findChildren<QFrame*>("tableRow")) {
      const auto cells = row->findChildren<QLabel*>("tableCell");
      // Rows are told apart by their first cell (a value or provider name), not by their place.
      const std::string first = cells.empty() ? std::to_string(row_number) : cells[0]->text().toStdString();
      // Starts at 1 because cell 0 already serves as the row's name. A row of one cell therefore
      // adds nothing.
      for (qsizetype i = 1; i < cells.size(); ++i) {
        texts["table " + std::to_string(table_number) + " / " + first + " / " + std::to_string(i)] =
            cells[i]->text().toStdString();
      }
      ++row_number;
    }
    ++table_number;
  }
  int note_number = 0;
  for (QLabel* note : content->findChildren<QLabel*>("emptyNote")) {
    texts["note " + std::to_string(note_number++)] = note->text().toStdString();
  }
  return texts;
}

// What a bundle cannot hold: the report names neither the processor nor the reply's status code,
// and the policy analysis reads the UAC prompts and Ctrl+Alt+Del only by what they mean.
bool may_be_missing(const std::string& where) {
  // These are matched whole. Table texts carry a table and a column number in their key, as in
  // "table 0 / DisableCAD / 1", so the value names below are searched for inside it.
  static const std::set<std::string> cards = {"System Information / Processor", "Sorrel Connectivity / Status Code",
                                              "User Account Control / User Prompt Behavior",
                                              "User Account Control / Admin Prompt Behavior"};
  return cards.count(where) > 0 || where.find("ConsentPromptBehavior") != std::string::npos ||
         where.find("DisableCAD") != std::string::npos;
}

// `record` is what the live Summary draws and `archive` the path of the bundle made from the same
// run. The collector is held here because live() hands the tab only a raw pointer to it.
struct Collected {
  Value record;
  std::string archive;
  std::shared_ptr<const DiagnosticsCollector> collector;
};

// One collection in this process on a copy of `machine`, as the window's would run.
Collected collect_on(const fs::path& machine, const fs::path& work, bool redact = false) {
  // The copy and the output folder both lie under `work`, so the machines in the source tree stay
  // unchanged and the caller's temporary folder takes everything with it.
  const fs::path copy = work / "machine";
  fs::copy(machine, copy, fs::copy_options::recursive);
  platform::Host host = platform::make_simulated_host(copy.string());
  ControllerServices services = make_services(host, resolve_tool_paths(*host.facts));
  auto view = std::make_shared<testing::RecordingView>();
  view->options.output_path = (work / "out").string();
  // Has to agree with the export_tls that DrawnPage::live gives the tab, since the two pages are
  // compared text by text.
  view->options.export_tls = true;
  view->options.redact = redact;
  view->options.time_value = "30";
  view->options.time_unit = "Day(s)";
  auto controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  const CollectionOutcome outcome = controller->collect().run_collection();
  view->drain();
  // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that return
  // void.
  EXPECT_TRUE(outcome.complete()) << machine;
  return {controller->collected_data().snapshot(), outcome.archive_path, services.collector};
}

// Only the file name is passed on beside the opened bundle; it is the name the band is expected to
// show.
std::shared_ptr<const report::BundleSummary> summary_of(const std::string& archive) {
  return std::make_shared<const report::BundleSummary>(
      report::read_bundle_summary(report::Bundle::open(archive), fs::path(archive).filename().string()));
}

// One Summary tab for both sources: live() draws a run's record with its collector, from() draws a
// bundle's record without one. Each call replaces the page before it, so checks on `tab` concern
// the latest call. `page` is declared first because the tab is built on it, and it is destroyed
// last.
struct DrawnPage {
  QWidget page;
  SummaryTab tab{&page};
  // The page is really shown, since isVisible is false for any widget whose window is not.
  DrawnPage() {
    page.resize(1000, 700);
    page.show();
  }
  std::map<std::string, std::string> live(const std::string& section, const Collected& run) {
    SummaryContext context;
    context.collector = run.collector.get();
    context.export_tls = true;
    tab.render_section(section, run.record, context);
    return shown_texts(tab);
  }
  std::map<std::string, std::string> from(const std::string& section,
                                          const std::shared_ptr<const report::BundleSummary>& bundle) {
    SummaryContext context;
    context.bundle = bundle;
    context.export_tls = false;
    tab.render_section(section, bundle->record, context);
    return shown_texts(tab);
  }
};

TEST(BundleSummary, EveryComputerShowsInItsBundleWhatItsLiveSummaryShowed) {
  // Compares in both directions: what the live page shows must be in the bundle's page with the
  // same value, and the bundle's page may add nothing of its own.
  std::vector<fs::path> machines;
  for (const auto& entry : fs::directory_iterator(fs::path(SORREL_SOURCE_DIR) / "machines")) {
    // A folder counts as a machine only when it holds machine.json.
    if (fs::exists(entry.path() / "machine.json")) machines.push_back(entry.path());
  }
  // directory_iterator gives no fixed order; sorted, the machines run in the same order
  // everywhere.
  std::sort(machines.begin(), machines.end());
  // Without this, a wrong path or an emptied folder would leave the loop below nothing to do and
  // the test would pass.
  ASSERT_GE(machines.size(), 4U);
  DrawnPage page;
  for (const fs::path& machine : machines) {
    SCOPED_TRACE(machine.filename().string());
    testing::TempDir dir;
    const Collected run = collect_on(machine, dir.path());
    const auto bundle = summary_of(run.archive);
    std::size_t compared = 0;
    for (const char* section : SECTION_IDS) {
      const auto live = page.live(section, run);
      const auto read = page.from(section, bundle);
      for (const auto& [where, value] : live) {
        const auto found = read.find(where);
        ASSERT_NE(found, read.end()) << section << ": " << where << " is not shown from the bundle";
        // Only the listed places may say "not in this bundle". Anywhere else that text falls
        // through to the comparison and fails against the live value.
        if (found->second == NOT_IN && may_be_missing(where)) continue;
        EXPECT_EQ(found->second, value) << section << ": " << where;
        ++compared;
      }
      for (const auto& [where, value] : read)
        EXPECT_TRUE(live.count(where)) << section << ": " << where << " only in the bundle";
    }
    // Skipped texts are not counted, so pages that were nearly empty on both sides cannot pass as
    // equal.
    EXPECT_GT(compared, 60U);
    // Never this computer's value for what the bundle lacks.
    EXPECT_EQ(page.from("overview", bundle)["System Information / Processor"], NOT_IN);
  }
}

TEST(BundleSummary, TheBandNamesTheBundleItsComputerAndTimeAndTheRepairsSayWhyTheyAreUnavailable) {
  testing::TempDir dir;
  const Collected run = collect_on(fs::path(SORREL_SOURCE_DIR) / "machines" / "demo-repairs", dir.path());
  const auto bundle = summary_of(run.archive);
  DrawnPage page;
  page.from("overview", bundle);
  // A hidden band could still hold the right text, so its visibility is checked before its words.
  ASSERT_TRUE(page.tab.bundle_band->isVisible());
  const std::string band = page.tab.bundle_band_text->text().toStdString();
  EXPECT_NE(band.find(fs::path(run.archive).filename().string()), std::string::npos) << band;
  EXPECT_NE(band.find("computer " + run.record["system_info"]["hostname"].get<std::string>()), std::string::npos);
  EXPECT_NE(band.find("collected " + bundle->collected_at), std::string::npos) << band;
  EXPECT_EQ(band.find("Redacted"), std::string::npos);
  // Every repair button is there but unavailable, and says why; no repair status reaches the page.
  const auto buttons = page.tab.content_frame->widget()->findChildren<QPushButton*>();
  // The exact count also keeps the loop below from passing on a page without buttons.
  ASSERT_EQ(buttons.size(), 3U) << "the adapter is not OK: restart, recheck and recheck connectivity";
  for (QPushButton* button : buttons) EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
  EXPECT_EQ(page.tab.content_frame->widget()->findChildren<QLabel*>("repairsUnavailable").size(), 2);
  // Both stay null because a page drawn from a bundle has no label on which a running repair could
  // report.
  EXPECT_TRUE(page.tab.conn_action_status.isNull());
  EXPECT_TRUE(page.tab.bt_action_status.isNull());
  // The live drawing hides the band again and offers the repairs.
  page.live("overview", run);
  EXPECT_FALSE(page.tab.bundle_band->isVisible());
  // The buttons are looked up afresh, as the live drawing has replaced those found above.
  for (QPushButton* button : page.tab.content_frame->widget()->findChildren<QPushButton*>()) {
    EXPECT_TRUE(button->isEnabled());
  }
}

TEST(BundleSummary, ARedactedBundleSaysSo) {
  testing::TempDir dir;
  // The last argument turns redaction on, so the archive itself holds host-1 in place of the real
  // name.
  const Collected run = collect_on(fs::path(SORREL_SOURCE_DIR) / "machines" / "demo", dir.path(), true);
  const auto bundle = summary_of(run.archive);
  EXPECT_TRUE(bundle->redacted);
  DrawnPage page;
  const auto overview = page.from("overview", bundle);
  // The placeholder is shown like any other value: redaction does not turn the row into "not in
  // this bundle".
  EXPECT_EQ(overview.at("System Information / Hostname"), "host-1");
  EXPECT_NE(page.tab.bundle_band_text->text().indexOf("Redacted"), -1)
      << page.tab.bundle_band_text->text().toStdString();
  EXPECT_NE(page.tab.bundle_band_text->text().indexOf("computer host-1"), -1);
}

TEST(BundleSummary, AReportTheBundleLacksShowsNotInThisBundleNeverALiveValue) {
  testing::TempDir dir;
  const Collected run = collect_on(fs::path(SORREL_SOURCE_DIR) / "machines" / "demo", dir.path());
  // The same bundle without its network settings and credential providers.
  const report::Bundle whole = report::Bundle::open(run.archive);
  // The bundle is rebuilt entry by entry from a real one, so the two dropped reports are the only
  // difference the page can show.
  std::vector<testing::ZipPart> parts;
  for (const report::Bundle::Entry& entry : whole.entries()) {
    if (entry.name == "NetworkSettings.txt" || entry.name == "credprov.txt") continue;
    parts.emplace_back(entry.name, whole.read(entry, 1 << 20).text);
  }
  const fs::path cut = dir.path() / "SorrelSupport-partial.zip";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // summary_of opens it.
  std::ofstream(cut, std::ios::binary) << testing::zip_of_parts(parts);
  const auto bundle = summary_of(cut.string());
  DrawnPage page;

  const auto network = page.from("network_info", bundle);
  for (const char* where :
       {"Default Route / Interface Index", "Default Gateway Information / IP Address", "Default Network Adapter / Name",
        "Wireless LAN Settings / Status", "Remote Desktop (RDP) and NLA Settings / RDP Status"}) {
    // at() throws when the row is not drawn at all, so a row that silently vanished fails here
    // too.
    EXPECT_EQ(network.at(where), NOT_IN) << where;
  }
  // What the bundle still holds is shown: the proxies come from SorrelSupport.log.
  EXPECT_EQ(network.at("Proxy Settings / System Proxy"),
            page.live("network_info", run).at("Proxy Settings / System Proxy"));
  // The totals must not read 0, which would claim that the computer has no providers; the two
  // lists below them say the same through their notes.
  const auto providers = page.from("cred_providers", bundle);
  EXPECT_EQ(providers.at("Summary / Total Providers"), NOT_IN);
  EXPECT_EQ(providers.at("Summary / Potential Conflicts"), NOT_IN);
  EXPECT_EQ(providers.at("note 0"), NOT_IN);
  EXPECT_EQ(providers.at("note 1"), NOT_IN);
  const std::string band = page.tab.bundle_band_text->text().toStdString();
  // The band names the absent files, so the reader learns why so many rows are empty.
  EXPECT_NE(band.find("NetworkSettings.txt is not in this bundle"), std::string::npos) << band;
  EXPECT_NE(band.find("credprov.txt is not in this bundle"), std::string::npos) << band;
}

TEST(BundleSummary, OpenedInTheWindowTheSummaryShowsTheBundleUntilClosed) {
  testing::ControlledWindow window;
  const std::string path = (window.dir.path() / "SorrelSupport2026-12-16-10-00-00.zip").string();
  // Two small parts are enough: a log with a host name and a build, and one with a single line for
  // the viewer.
  std::ofstream(path, std::ios::binary) << testing::zip_of_parts(
      {{"SorrelSupport.log", "12/16/2026 10:00:00 AM - Hostname: PC-1\r\n12/16/2026 10:00:00 AM - OS Build: 26100\r\n"},
       {"Sorrel.Log", "03/14/24 09:00:00 [1](2) [Info] started\r\n"}});
  ASSERT_TRUE(window.shown.window->open_bundle(path));
  // The Summary is drawn from posted calls, which wait until the test runs them.
  testing::run_posted();
  SummaryTab* tab = window.shown.window->summary_tab.get();
  ASSERT_NE(tab, nullptr) << "opening a bundle makes the Summary page";
  EXPECT_EQ(window.shown.window->tabview->currentWidget(), window.shown.window->log_viewer_page);
  // isHidden asks only for the band's own flag. isVisible would be false here in any case, because
  // the log viewer is the page in front.
  EXPECT_FALSE(tab->bundle_band->isHidden());
  auto texts = shown_texts(*tab);
  EXPECT_EQ(texts.at("System Information / Hostname"), "PC-1");
  EXPECT_EQ(texts.at("System Information / Build"), "26100");
  // The small log has no such line, so the row must say so and not fall back on this computer's
  // setting.
  EXPECT_EQ(texts.at("Sorrel Information / Debug Mode"), NOT_IN);
  // Every section draws from the bundle.
  window.controller->summary().show_section("registry_info");
  // Asked for after the bundle was opened, this section still draws from it and not from the empty
  // live record.
  EXPECT_EQ(shown_texts(*tab).at("note 0"), NOT_IN);
  // Closed, the Summary is this computer's again: nothing collected yet.
  tab->close_bundle_btn->click();
  EXPECT_TRUE(tab->bundle_band->isHidden());
  // The single placeholder label is what the page shows while there is no collected data.
  EXPECT_EQ(tab->content_frame->widget()->findChildren<QLabel*>("placeholder").size(), 1);
}

TEST(BundleSummary, TheReportsAreReadOnAWorkerAndTheLastBundleOpenedIsTheOneShown) {
  testing::ControlledWindow window;
  std::vector<std::function<void()>> held;
  // Work meant for a worker thread is kept in `held` and runs when the test calls it, so the order
  // in which reads finish is chosen here and not by the scheduler.
  window.controller->set_worker_starter([&held](std::function<void()> work) { held.push_back(std::move(work)); });
  // The bundles differ only in file name and host name, which is enough to tell whose read reached
  // the page.
  const auto bundle_of = [&](const std::string& name, const std::string& host) {
    const std::string path = (window.dir.path() / name).string();
    std::ofstream(path, std::ios::binary)
        << testing::zip_of_parts({{"SorrelSupport.log", "12/16/2026 10:00:00 AM - Hostname: " + host + "\r\n"},
                                  {"Sorrel.Log", "03/14/24 09:00:00 [1](2) [Info] started\r\n"}});
    return path;
  };
  const std::string first = bundle_of("SorrelSupport2026-12-16-10-00-00.zip", "PC-1");
  const std::string second = bundle_of("SorrelSupport2026-12-16-11-00-00.zip", "PC-2");
  ASSERT_TRUE(window.shown.window->open_bundle(first));
  testing::run_posted();
  // Opening returned before any report was read: nothing of the bundle is drawn yet.
  EXPECT_EQ(window.shown.window->summary_tab, nullptr);
  // Both reads are now waiting. Running them backwards finishes PC-2 first and the outdated PC-1
  // after it, the order in which a late result could overwrite a newer one.
  ASSERT_TRUE(window.shown.window->open_bundle(second));
  // The first bundle's read ends last, and is not shown over the second's.
  for (auto work = held.rbegin(); work != held.rend(); ++work) (*work)();
  testing::run_posted();
  SummaryTab* tab = window.shown.window->summary_tab.get();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(shown_texts(*tab).at("System Information / Hostname"), "PC-2");
  // The band is checked beside the host name, since both must come from the same bundle.
  EXPECT_NE(tab->bundle_band_text->text().indexOf("SorrelSupport2026-12-16-11-00-00.zip"), -1);
  // The page came without taking the viewer's place in front.
  EXPECT_EQ(window.shown.window->tabview->currentWidget(), window.shown.window->log_viewer_page);

  // A read that "Close Bundle" overtook shows nothing either.
  held.clear();
  // This read is still held when the bundle is closed on the next line. It then runs to its end,
  // and its result has to be dropped on arrival.
  ASSERT_TRUE(window.shown.window->open_bundle(first));
  tab->close_bundle_btn->click();
  for (const auto& work : held) work();
  testing::run_posted();
  // A hidden band and the placeholder together show that the late result drew neither its name nor
  // its values.
  EXPECT_TRUE(tab->bundle_band->isHidden());
  EXPECT_EQ(tab->content_frame->widget()->findChildren<QLabel*>("placeholder").size(), 1);
}

}  // namespace
}  // namespace sorrel
