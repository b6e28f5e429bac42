/*
 * Draws the sections of the Summary page from small hand-written records and reads the widgets
 * back as plain strings. The readers find widgets by object name, such as "infoCard" or
 * "tableCell", and by the card_title property, so renaming one of these in the view breaks the
 * tests. Some tests call a render function directly, others store a record in the controller and
 * click a section button, which also covers the state read at drawing time. A redraw replaces the
 * widgets on the page, so cards and texts have to be read again after it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"
#include "support/temp_dir.h"
#include "ui/tabs/summary_tab.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

using testing::ProbeMachine;
using testing::run_posted;
using testing::ShownWindow;

// One info card as the user sees it.
struct Card {
  // Stays empty, like the type below, when the card has no badge.
  std::string badge;
  std::string badge_type;
  std::vector<std::pair<std::string, std::string>> rows;

  // Gives the first row with this key. A missing one yields a text such as "<no row Status>", so
  // the failed comparison itself says what was not there.
  std::string row(const std::string& key) const {
    for (const auto& [k, v] : rows) {
      if (k == key) return v;
    }
    return "<no row " + key + ">";
  }
};

// Asks the scroll area at each call, so callers get the page as last drawn and not one from before
// a redraw.
QWidget* content(SummaryTab& tab) { return tab.content_frame->widget(); }

// Collects the cards by title. With two cards of the same title the later one would win, and the
// map sorts by title, so it says nothing about the order on the page.
std::map<std::string, Card> cards(SummaryTab& tab) {
  std::map<std::string, Card> found;
  for (QFrame* frame : content(tab)->findChildren<QFrame*>("infoCard")) {
    Card card;
    if (auto* badge = frame->findChild<QLabel*>("statusBadge")) {
      card.badge = badge->text().toStdString();
      card.badge_type = badge->property("status_type").toString().toStdString();
      // Each reading of the cards also checks that a badge carries the background colour of its
      // type, so tests that compare just the type cover the colour too.
      const auto [background, text] = badge_colours(badge->property("status_type").toString());
      EXPECT_TRUE(badge->styleSheet().contains(background)) << card.badge;
    }
    const auto keys = frame->findChildren<QLabel*>("rowKey");
    const auto values = frame->findChildren<QLabel*>("rowValue");
    // Keys and values are matched by position, which needs one value label for each key label, in
    // the same order.
    for (qsizetype i = 0; i < keys.size(); ++i) {
      // The key loses its last character, so tests can name a row without the mark that ends its
      // label.
      card.rows.emplace_back(keys[i]->text().chopped(1).toStdString(), values[i]->text().toStdString());
    }
    found[frame->property("card_title").toString().toStdString()] = card;
  }
  return found;
}

// Gives the texts in the order in which findChildren returns them. The table tests rely on that
// order, comparing cells row by row and one table after the other.
std::vector<std::string> texts_of(QWidget* parent, const QString& name) {
  std::vector<std::string> texts;
  for (QLabel* label : parent->findChildren<QLabel*>(name)) texts.push_back(label->text().toStdString());
  return texts;
}

// The window with its Summary page and a controller on a simulated computer.
struct SummaryBench {
  // The order of the members matters: the collector is made from the machine, so the machine has
  // to be constructed first, and tab can be filled in only once the window has its Summary page.
  ShownWindow shown;
  ProbeMachine machine;
  std::shared_ptr<DiagnosticsCollector> collector = std::make_shared<DiagnosticsCollector>(machine.collector());
  std::shared_ptr<SorrelSupportToolController> controller;
  SummaryTab* tab = nullptr;

  // The computer is commands-healthy, with `extra_keys` in its machine.json and `registry` as its registry.
  explicit SummaryBench(const Value& extra_keys = Value::object(),
                        const std::optional<std::string>& registry = std::nullopt)
      : machine("commands-healthy", Value::array(), extra_keys, registry) {
    // One collector serves as collector, probes and source of host and tools. The controller and
    // the direct render calls of the tests therefore look at the same simulated computer.
    ControllerServices services;
    services.host = collector->host();
    services.tools = collector->tools();
    services.collector = collector;
    services.probes = collector;
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), services);
    shown.window->set_controller(controller.get());
    shown.window->ensure_summary_tab();
    // A plain pointer to a page the window owns. It has to be taken after ensure_summary_tab,
    // which creates the page.
    tab = shown.window->summary_tab.get();
  }

  // Clicks the button of the section and then runs what the click posted, so the page is drawn
  // when this returns. An id without a button clicks nothing.
  void click_section(const std::string& id) {
    for (const auto& [section, button] : tab->section_buttons) {
      if (section == id) QTest::mouseClick(button, Qt::LeftButton);
    }
    run_posted();
  }
};

struct BadgeCase {
  std::string name;
  // The record under "bluetooth_info". Keys left out are part of the case, since a missing key has
  // a meaning of its own.
  Value bluetooth;
  std::string badge;
  std::string type;
  bool restart_button;
};
SORREL_PRINT_CASE_AS(BadgeCase, c.name)

class BluetoothCard : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BluetoothCard, BadgeAndButtonsFollowTheFirstRuleThatApplies) {
  const BadgeCase& c = GetParam();
  SummaryBench bench;
  // The collector is passed along with the record because the Overview also asks the computer for
  // some values while drawing.
  bench.tab->render_overview({{"bluetooth_info", c.bluetooth}}, *bench.collector);
  // The map's index operator gives an empty Card for a missing title, so a card that was not drawn
  // fails on its badge.
  const Card card = cards(*bench.tab)["Bluetooth Adapter"];
  EXPECT_EQ(card.badge, c.badge);
  EXPECT_EQ(card.badge_type, c.type);
  // Restart is offered unless the adapter passes, while the recheck button is expected in each
  // case.
  EXPECT_EQ(content(*bench.tab)->findChild<QPushButton*>("restartBtButton") != nullptr, c.restart_button);
  EXPECT_NE(content(*bench.tab)->findChild<QPushButton*>("recheckBtButton"), nullptr);
}

// The cases follow the order of the rules. NotFound has status "OK" and still reads "Not Found",
// because the adapter is asked about first. NoStatus meets the requirement, yet without a status
// it is "Unavailable". BelowFour leaves out meets_requirement, which counts as false and gives a
// warning instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothCard,
    ::testing::Values(
        BadgeCase{"NotFound", {{"adapter_found", false}, {"status", "OK"}}, "Not Found", "error", true},
        BadgeCase{"Error", {{"adapter_found", true}, {"status", "Error"}}, "Error", "error", true},
        BadgeCase{"NoStatus", {{"adapter_found", true}, {"meets_requirement", true}}, "Unavailable", "error", true},
        BadgeCase{"FourOrLater",
                  {{"adapter_found", true}, {"status", "OK"}, {"meets_requirement", true}},
                  "v4.0+ \u2713",
                  "success",
                  false},
        BadgeCase{"BelowFour", {{"adapter_found", true}, {"status", "OK"}}, "Below v4.0", "warning", true}),
    [](const auto& info) { return info.param.name; });

TEST(OverviewCards, ConnectionFailedNeverRunAndDefaults) {
  SummaryBench bench;
  // The error text of the record ends up in the row "Status Description" and the number 503 is
  // shown as text. The host name is left out and becomes "N/A".
  bench.tab->render_overview({{"connectivity", {{"status", "Failed"}, {"code", 503}, {"error", "HTTP 503"}}},
                              {"time_sync", {{"sync_status", "Synchronized (NTP source only)"}}}},
                             *bench.collector);
  auto drawn = cards(*bench.tab);
  EXPECT_EQ(
      drawn["Sorrel Connectivity"].rows,
      (std::vector<std::pair<std::string, std::string>>{
          {"API Hostname", "N/A"}, {"Status", "Failed"}, {"Status Code", "503"}, {"Status Description", "HTTP 503"}}));
  EXPECT_EQ(drawn["Sorrel Connectivity"].badge_type, "error");
  // A clock synchronized from an NTP source only is a warning, although its status text begins
  // with "Synchronized".
  EXPECT_EQ(drawn["Time Synchronization"].badge_type, "warning");
  // The record has no security or product section at all. Such cards are still drawn, with default
  // texts.
  EXPECT_EQ(drawn["Security"].row("Bitlocker"), "Unknown");
  EXPECT_EQ(drawn["Sorrel Information"].badge, "Not Installed");
  // Asked of the computer at drawing time: no Debug value there.
  EXPECT_EQ(drawn["Sorrel Information"].row("Debug Mode"), "Info (default)");

  // This record has no connectivity section, so the defaults are on trial.
  bench.tab->render_overview({{"system_info", {{"os", "Windows 11"}}}}, *bench.collector);
  drawn = cards(*bench.tab);
  EXPECT_EQ(drawn["Sorrel Connectivity"].row("Status"), "Unknown");
  EXPECT_EQ(drawn["Sorrel Connectivity"].row("Status Code"), "N/A");
  // The description depends on the error text alone. Without one it reads "OK", even though the
  // status is unknown and the badge stays an error.
  EXPECT_EQ(drawn["Sorrel Connectivity"].row("Status Description"), "OK");
  EXPECT_EQ(drawn["Sorrel Connectivity"].badge_type, "error");
}

struct NetworkCase {
  std::string name;
  Value network;
  // The title of the card to look at, since one network record draws several cards.
  std::string card;
  std::string badge;  // empty: no badge
  std::string type;
};
SORREL_PRINT_CASE_AS(NetworkCase, c.name)

class NetworkCards : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(NetworkCards, Badges) {
  const NetworkCase& c = GetParam();
  SummaryBench bench;
  // The second argument stands for the TLS check box of the Collect tab, off here, so the TLS part
  // stays out of the picture.
  bench.tab->render_network({{"network_info", c.network}}, false);
  const Card card = cards(*bench.tab)[c.card];
  EXPECT_EQ(card.badge, c.badge);
  EXPECT_EQ(card.badge_type, c.type);
}

// In the first case the system proxy is set, but the browser proxy could not be determined, and
// that doubt wins over "Configured". An adapter's status is shown as it is, with "Up" as success
// and "Disconnected" as a warning. Without adapter data there is no badge.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkCards,
    ::testing::Values(
        NetworkCase{"UnknownBeatsConfigured",
                    {{"proxy", {{"system_proxy", "proxy:8080"}, {"browser_proxy", "Unable to determine"}}}},
                    "Proxy Settings",
                    "Unknown",
                    "warning"},
        NetworkCase{
            "Configured", {{"proxy", {{"system_proxy", "proxy:8080"}}}}, "Proxy Settings", "Configured", "warning"},
        NetworkCase{"NoProxy", Value::object(), "Proxy Settings", "No Proxy", "normal"},
        NetworkCase{"AdapterUp", {{"adapter", {{"status", "Up"}}}}, "Default Network Adapter", "Up", "success"},
        NetworkCase{"AdapterDown",
                    {{"adapter", {{"status", "Disconnected"}}}},
                    "Default Network Adapter",
                    "Disconnected",
                    "warning"},
        NetworkCase{"NoAdapter", Value::object(), "Default Network Adapter", "", ""},
        NetworkCase{
            "RdpOn", {{"rdp", {{"enabled", true}}}}, "Remote Desktop (RDP) and NLA Settings", "Enabled", "success"}),
    [](const auto& info) { return info.param.name; });

TEST(NetworkSection, RouteHoldingOnlyAnErrorIsNotEmpty) {
  SummaryBench bench;
  // The route object has one key, so it does not count as empty. The card shows its four usual
  // rows with "N/A", and the error text appears in none of them.
  bench.tab->render_network({{"network_info", {{"default_route", {{"error", "Access denied"}}}}}}, false);
  auto drawn = cards(*bench.tab);
  EXPECT_EQ(drawn["Default Route"].rows,
            (std::vector<std::pair<std::string, std::string>>{
                {"Interface Index", "N/A"}, {"Interface Alias", "N/A"}, {"Next Hop", "N/A"}, {"Route Metric", "N/A"}}));
  // Gateway and wireless data are missing altogether, and that is the case that gets a single row
  // with a sentence.
  EXPECT_EQ(drawn["Default Gateway Information"].row("Status"), "No gateway information available");
  EXPECT_EQ(drawn["Wireless LAN Settings"].row("Status"), "No wireless interfaces found");
}

TEST(NetworkSection, TlsPartFollowsTheRecordAndTheCheckBoxNow) {
  SummaryBench bench;
  // No TLS record and the box off: the part is left out entirely, without even a card saying that
  // nothing was collected.
  bench.tab->render_network({{"network_info", Value::object()}}, false);
  EXPECT_EQ(cards(*bench.tab).count("TLS Settings"), 0u);
  EXPECT_EQ(cards(*bench.tab).count("TLS 1.2"), 0u);

  // Through the controller, which reads the Collect tab's check box at drawing time.
  bench.controller->collected_data().store("network_info", Value::object());
  bench.shown.tab.export_tls->setChecked(true);
  bench.click_section("network_info");
  EXPECT_EQ(cards(*bench.tab)["TLS Settings"].row("Status"), "No TLS data collected");
  bench.shown.tab.export_tls->setChecked(false);
  // The section has to be clicked again, because changing the box does not by itself redraw a page
  // already shown.
  bench.click_section("network_info");
  EXPECT_EQ(cards(*bench.tab).count("TLS Settings"), 0u);

  // TLS 1.1 is left out and the others are out of order, to show that missing protocols are filled
  // in and that the record's order does not matter.
  const Value tls = {{"TLS 1.3", {{"status", "Enabled"}, {"enabled", true}}},
                     {"TLS 1.2", {{"status", "Disabled"}, {"enabled", false}}},
                     {"SSL 3.0", {{"status", "Enabled"}, {"enabled", true}}},
                     {"SSL 2.0", {{"status", "Not configured"}, {"enabled", nullptr}}},
                     {"TLS 1.0", {{"status", "Disabled"}, {"enabled", false}}}};
  // The box is off in this call, yet the cards appear: a record with TLS data is enough to show
  // the part.
  bench.tab->render_network({{"tls_info", tls}}, false);
  auto drawn = cards(*bench.tab);
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> expected = {
      {"SSL 2.0", "Default", "normal", "Not configured"}, {"SSL 3.0", "Enabled", "warning", "Enabled"},
      {"TLS 1.0", "Disabled", "normal", "Disabled"},      {"TLS 1.1", "Default", "normal", "Not configured"},
      {"TLS 1.2", "Disabled", "error", "Disabled"},       {"TLS 1.3", "Enabled", "success", "Enabled"}};
  // The same state is judged by protocol. Enabled is a warning for SSL 3.0 but a success for TLS
  // 1.3, and disabled is normal for TLS 1.0 but an error for TLS 1.2. A null or missing entry
  // becomes "Default".
  for (const auto& [protocol, badge, type, status] : expected) {
    EXPECT_EQ(drawn[protocol].badge, badge) << protocol;
    EXPECT_EQ(drawn[protocol].badge_type, type) << protocol;
    EXPECT_EQ(drawn[protocol].row("Status"), status) << protocol;
  }
  // The fixed order, whatever the record's.
  std::vector<std::string> titles;
  // Read from the page itself, because the map in drawn is sorted by title and would hide a wrong
  // order.
  for (QFrame* frame : content(*bench.tab)->findChildren<QFrame*>("infoCard")) {
    const std::string title = frame->property("card_title").toString().toStdString();
    // "TLS Settings" would match as well, so the comparison below also proves that this card is
    // gone once there is data.
    if (title.rfind("SSL", 0) == 0 || title.rfind("TLS ", 0) == 0) titles.push_back(title);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"SSL 2.0", "SSL 3.0", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3"}));
  EXPECT_EQ(texts_of(content(*bench.tab), "noteText").size(), 1u);
}

TEST(CredentialProviders, ProductMarkedInBothTablesConflictsListed) {
  SummaryBench bench;
  // This entry goes into the list of providers and into the list of filters, so the mark has to
  // appear in both tables.
  const Value product = {{"guid", "{AAAA}"}, {"name", "Sorrel Credential Provider"}, {"is_sorrel", true}};
  const Value other = {{"guid", "{BBBB}"}, {"name", "PasswordProvider"}, {"is_sorrel", false}};
  bench.tab->render_cred_providers(
      {{"cred_providers",
        {{"total", 2},
         {"filters", 1},
         {"conflicts", Value::array({{{"guid", "{CCCC}"}, {"name", "Other MFA"}, {"reason", "r"}}})},
         {"all_providers", Value::array({product, other})},
         {"all_filters", Value::array({product})}}}});
  // The first four cells are the two provider rows, name and GUID each, and the last two are the
  // filter row. The icon and "(Sorrel)" come from is_sorrel, while the plain entry keeps its bare
  // name.
  const auto cells = texts_of(content(*bench.tab), "tableCell");
  EXPECT_EQ(cells,
            (std::vector<std::string>{"\U0001F510 Sorrel Credential Provider (Sorrel)", "{AAAA}", "PasswordProvider",
                                      "{BBBB}", "\U0001F510 Sorrel Credential Provider (Sorrel)", "{AAAA}"}));
  EXPECT_EQ(cards(*bench.tab)["Summary"].row("Potential Conflicts"), "1");
  EXPECT_EQ(texts_of(content(*bench.tab), "conflictName"), std::vector<std::string>{"\u2022 Other MFA"});
  EXPECT_EQ(texts_of(content(*bench.tab), "conflictGuid"), std::vector<std::string>{"  GUID: {CCCC}"});
  // The list of conflicts and the "Conflict Analysis" card exclude each other: the card is drawn
  // when there is nothing to list.
  EXPECT_EQ(cards(*bench.tab).count("Conflict Analysis"), 0u);
  EXPECT_EQ(texts_of(content(*bench.tab), "noteText").size(), 1u);

  // An empty record falls back to zero counts and a note in place of each table. The conflict
  // panel of the drawing before must be gone.
  bench.tab->render_cred_providers({{"cred_providers", Value::object()}});
  EXPECT_EQ(cards(*bench.tab)["Conflict Analysis"].row("Result"), "No known conflicts detected");
  EXPECT_EQ(cards(*bench.tab)["Summary"].row("Total Providers"), "0");
  EXPECT_EQ(content(*bench.tab)->findChild<QFrame*>("conflictPanel"), nullptr);
  EXPECT_EQ(texts_of(content(*bench.tab), "noteText").size(), 1u);
  EXPECT_EQ(texts_of(content(*bench.tab), "emptyNote"),
            (std::vector<std::string>{"No credential providers found", "No credential provider filters found"}));
}

// The section titles without their icons.
std::vector<std::string> section_titles(SummaryTab& tab) {
  std::vector<std::string> titles;
  // Cuts after the first space, so an icon followed by "UAC Settings" becomes "UAC Settings".
  // Without a space, npos + 1 wraps to 0 and the text stays whole.
  for (const std::string& text : texts_of(content(tab), "sectionTitle"))
    titles.push_back(text.substr(text.find(' ') + 1));
  return titles;
}

// The group policy key. The section reads it from the computer while drawing, so a test sets it up
// in the registry and not in the record.
const std::string GPO_KEY = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv";

TEST(RegistrySection, TablesWithTypeNamesGpoStatusAndUac) {
  // The type numbers turn into names, 1 into REG_SZ and 4 into REG_DWORD, and 99 has none and
  // reads "Unknown(99)". The bytes 1 and 65 become b'\x01A', since 65 is the printable letter A.
  // Rows keep the order of the record, which is not alphabetical.
  const Value data = {
      {"registry_info",
       {{"Host", {{"value", "api.sorrel.test"}, {"type", 1}}},
        {"Debug", {{"value", 2}, {"type", 4}}},
        {"Blob", {{"value", Value::binary({1, 65})}, {"type", 3}}},
        {"Odd", {{"value", Value::array({"a", "b"})}, {"type", 99}}}}},
      {"policy_info",
       {{"EnableLUA", {{"value", 0}, {"type", 4}}}, {"ConsentPromptBehaviorAdmin", {{"value", 2}, {"type", 4}}}}}};
  const std::vector<std::string> local_cells = {"Host",        "REG_SZ",    "api.sorrel.test", "Debug",     "REG_DWORD",
                                                "2",           "Blob",      "REG_BINARY",      "b'\\x01A'", "Odd",
                                                "Unknown(99)", "['a', 'b']"};
  const std::vector<std::string> all_titles = {"Sorrel Local Registry Settings", "Sorrel GPO Settings", "UAC Settings"};

  {
    SCOPED_TRACE("no group policy key");
    SummaryBench bench;
    bench.tab->render_registry(data, *bench.collector);
    EXPECT_EQ(section_titles(*bench.tab), all_titles);
    EXPECT_EQ(texts_of(content(*bench.tab), "tableCell"), local_cells);
    auto shown_cards = cards(*bench.tab);
    EXPECT_EQ(shown_cards["GPO Status"].row("Status"), "No GPO settings found (using local settings)");
    const Card& uac = shown_cards["User Account Control"];
    // The record has no value for the user prompt, so the text ends in "(default)". The admin
    // prompt comes from the value 2, and EnableLUA 0 turns into the "No" below.
    EXPECT_EQ(uac.row("User Prompt Behavior"), "Prompt for credentials on the secure desktop (default)");
    EXPECT_EQ(uac.row("Admin Prompt Behavior"), "Prompt for consent on the secure desktop");
    EXPECT_EQ(uac.row("UAC Enabled"), "No (security risk)");
  }
  {
    SCOPED_TRACE("group policy values in a second table");
    // A registry file with one key and two values. Its dword is written in hexadecimal, and the
    // table shows the number as "4".
    SummaryBench bench(Value::object(), "Windows Registry Editor Version 5.00\n\n[" + GPO_KEY +
                                            "]\n\"Host\"=\"gpo.sorrel.test\"\n\"Debug\"=dword:00000004\n");
    bench.tab->render_registry(data, *bench.collector);
    EXPECT_EQ(section_titles(*bench.tab), all_titles);
    // Cells are read across the whole page, so the group policy table follows the local cells,
    // with the same two names and its own values.
    std::vector<std::string> cells = local_cells;
    for (const char* cell : {"Host", "REG_SZ", "gpo.sorrel.test", "Debug", "REG_DWORD", "4"}) cells.push_back(cell);
    EXPECT_EQ(texts_of(content(*bench.tab), "tableCell"), cells);
    // The status card speaks for a missing key, so it gives way to the table once there are
    // values.
    EXPECT_EQ(cards(*bench.tab).count("GPO Status"), 0u);
  }
  {
    SCOPED_TRACE("the group policy read fails: the section ends after its header");
    const Value faults = {
        {"registry_faults",
         Value::array({{{"key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv"},
                        {"operation", "open"},
                        {"error", "other"}}})}};
    // Opening the key fails on this computer, which is not the same as the key being absent.
    SummaryBench bench(faults);
    bench.tab->render_registry({{"registry_info", Value::object()}}, *bench.collector);
    // The header is drawn before the key is read, so it remains. The UAC part comes later and is
    // lost along with the status card.
    EXPECT_EQ(section_titles(*bench.tab),
              (std::vector<std::string>{"Sorrel Local Registry Settings", "Sorrel GPO Settings"}));
    EXPECT_EQ(texts_of(content(*bench.tab), "emptyNote"),
              std::vector<std::string>{"No Sorrel registry settings found"});
    // No card at all: a failed read must not be reported as "No GPO settings found".
    EXPECT_TRUE(cards(*bench.tab).empty());
  }
}

TEST(PolicySection, TableOfEveryPolicyInItsDisplayForm) {
  SummaryBench bench;
  // Values appear in display form without type names: a list as ['x'], a ready text as it is. An
  // entry that has a type but no value reads "N/A".
  bench.tab->render_policy({{"policy_info",
                             {{"EnableLUA", {{"value", 1}, {"type", 4}}},
                              {"DisableCAD", {{"value", "Not configured"}}},
                              {"Legal", {{"value", Value::array({"x"})}, {"type", 7}}},
                              {"NoValue", {{"type", 4}}}}}});
  EXPECT_EQ(section_titles(*bench.tab), std::vector<std::string>{"Windows Policy Settings"});
  EXPECT_EQ(
      texts_of(content(*bench.tab), "tableCell"),
      (std::vector<std::string>{"EnableLUA", "1", "DisableCAD", "Not configured", "Legal", "['x']", "NoValue", "N/A"}));
  bench.tab->render_policy({{"policy_info", Value::object()}});
  EXPECT_EQ(texts_of(content(*bench.tab), "emptyNote"), std::vector<std::string>{"No policy settings found"});
}

TEST(SummaryPage, PlaceholderBeforeAnyRunOnEverySection) {
  SummaryBench bench;
  // Goes through the buttons the tab really has, so a section added later is covered without a
  // change here.
  for (const auto& [id, button] : bench.tab->section_buttons) {
    bench.click_section(id);
    EXPECT_EQ(texts_of(content(*bench.tab), "placeholder"),
              std::vector<std::string>{"Run 'Collect Diagnostics' to view results"})
        << id;
  }
}

TEST(SummaryPage, StatusTextDroppedAfterAnotherSectionWasPicked) {
  SummaryBench bench;
  // The store must hold something, or the Overview would show the placeholder and have no status
  // lines.
  bench.controller->collected_data().store("system_info", {{"os", "Windows 11"}});
  bench.controller->summary().show_summary_tab();
  EXPECT_EQ(bench.shown.window->tabview->currentWidget(), bench.shown.window->summary_page);
  // The pointer can be tested because it turns null when the label is deleted. The controller's
  // texts depend on that check.
  ASSERT_TRUE(bench.tab->bt_action_status);
  bench.shown.window->set_bt_action_status("Restarting Bluetooth service...");
  run_posted();
  EXPECT_EQ(bench.tab->bt_action_status->text(), "Restarting Bluetooth service...");

  // Posted, then the user leaves the Overview before it runs: dropped, nothing fails.
  bench.shown.window->set_bt_action_status("Service restarted. Verifying...");
  bench.click_section("registry_info");
  EXPECT_FALSE(bench.tab->bt_action_status);
  // Posted when the line is already gone, which has to be just as harmless as the case before.
  bench.shown.window->set_conn_action_status("\u2713 Connected");
  run_posted();

  // A redraw of the Overview starts with empty lines.
  bench.click_section("overview");
  // The redraw made new labels. The texts dropped in between are not kept for them.
  ASSERT_TRUE(bench.tab->bt_action_status);
  EXPECT_EQ(bench.tab->bt_action_status->text(), "");
  EXPECT_EQ(bench.tab->conn_action_status->text(), "");
}

TEST(SummaryPage, PickingAnotherSectionShowsItFromTheTop) {
  SummaryBench bench;
  Value providers = Value::array();
  // Sixty rows make the page taller than its view, so there is something to scroll. The entries
  // leave out is_sorrel and count as ordinary providers.
  for (int i = 0; i < 60; ++i) providers.push_back({{"guid", "{" + std::to_string(i) + "}"}, {"name", "P"}});
  bench.controller->collected_data().store("cred_providers", {{"all_providers", providers}});
  bench.click_section("cred_providers");
  QScrollBar* bar = bench.tab->content_frame->verticalScrollBar();
  // Without room to scroll, the bar would be at 0 from the start and the check at the end would
  // prove nothing.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  bench.click_section("policy_info");
  EXPECT_EQ(bar->value(), 0);
  // Just the providers were stored, so this section has no record. Since the store is not empty,
  // it shows its own note and not the placeholder.
  EXPECT_EQ(texts_of(content(*bench.tab), "emptyNote"), std::vector<std::string>{"No policy settings found"});
}

TEST(SummaryPage, RecheckFromTheButtonLandsOnTheRedrawnCard) {
  SummaryBench bench;
  bench.controller->collected_data().store("sorrel_info", {{"installed", true}});
  bench.controller->summary().show_summary_tab();
  QPushButton* recheck = nullptr;
  // The button is looked up by its text. The recheck redraws the card, so the pointer must not be
  // used after the click.
  for (QPushButton* button : content(*bench.tab)->findChildren<QPushButton*>()) {
    if (button->text() == "Recheck Connectivity") recheck = button;
  }
  ASSERT_NE(recheck, nullptr);
  QTest::mouseClick(recheck, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The card may be replaced while the wait goes on, so the label is fetched anew at each
        // look. A null pointer, an empty text and "Checking..." all mean that the result has not
        // arrived.
        if (!bench.tab->conn_action_status) return false;
        const QString text = bench.tab->conn_action_status->text();
        return !text.isEmpty() && text != "Checking...";
      },
      30000));
  // Read after the wait, so these are the cards of the redrawn page. A missing card makes at()
  // throw.
  const auto drawn = cards(*bench.tab);
  EXPECT_EQ(drawn.at("Sorrel Connectivity").row("API Hostname"), "api.sorrel.test");
  // The card is compared with what the recheck stored, so the test holds for whichever status the
  // check returned and shows that page and store agree.
  const Value stored = bench.controller->collected_data().section("connectivity");
  EXPECT_EQ(drawn.at("Sorrel Connectivity").row("Status"), stored["status"].get<std::string>());
}

}  // namespace
}  // namespace sorrel
