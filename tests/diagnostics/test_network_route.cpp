/*
 * Collects the network section from a ProbeMachine with prepared command answers and checks the
 * default route, its gateway and its adapter. The route is queried first, and its next hop and
 * interface index go into the text of the gateway query and then the adapter query. A missing or
 * malformed field therefore drops the query that needs it, and a failed query stops those after
 * it. The runner records what was run, so the tests can also show that a command was not issued.
 * The last table checks the recognition of address texts on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/address_text.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;

constexpr const char* ROUTE = "Get-NetRoute .*";
constexpr const char* NEIGHBOR = "Get-NetNeighbor .*";
// The -IfIndex part keeps this pattern apart from the wireless query, which also calls
// Get-NetAdapter.
constexpr const char* ADAPTER = "Get-NetAdapter -IfIndex .*";

// Both fields are taken as Value so that a case can send the wrong kind, such as a number for the
// next hop or text for the index. The remaining fields are the same in each case.
std::string route_json(const Value& next_hop, const Value& if_index) {
  return Value({{"ifIndex", if_index},
                {"DestinationPrefix", "0.0.0.0/0"},
                {"NextHop", next_hop},
                {"RouteMetric", 25},
                {"InterfaceAlias", "Wi-Fi"}})
             .dump(4) +
         "\n";
}

// The PowerShell command texts that were run, in order.
std::vector<std::string> commands_run(ProbeMachine& machine) {
  std::vector<std::string> commands;
  // The command text is the last argument of a run. Runs of other programs are listed too, with
  // their own last argument, and each run needs at least one argument because back() on an empty
  // list is undefined.
  for (const auto& run : machine.runner().runs) commands.push_back(run.args.back());
  return commands;
}

// Compares the start of the text, so callers must give enough of it: "Get-NetAdapter" alone would
// not say which use of that command is meant.
bool ran_command_starting(ProbeMachine& machine, const std::string& start) {
  for (const auto& command : commands_run(machine)) {
    if (command.starts_with(start)) return true;
  }
  return false;
}

TEST(DefaultRouteTest, HealthyComputerReadsRouteGatewayAndAdapter) {
  ProbeMachine machine("commands-healthy");
  const Value section = machine.collector().get_network_info();
  // The dumped text includes the key order, so the order of the fields in the route record is
  // checked along with their values.
  EXPECT_EQ(
      section["default_route"].dump(),
      Value(
          {{"interface_index", 12}, {"interface_alias", "Ethernet"}, {"next_hop", "192.168.1.1"}, {"route_metric", 0}})
          .dump());
  EXPECT_EQ(section["gateway"].dump(), Value({{"ip_address", "192.168.1.1"}, {"state", 5}}).dump());
  EXPECT_EQ(section["adapter"].dump(), Value({{"name", "Ethernet"},
                                              {"description", "Intel(R) Ethernet Connection (7) I219-LM"},
                                              {"status", "Up"},
                                              {"link_speed", "1 Gbps"}})
                                           .dump());
  // The section's keys have to come in exactly this order, which is not alphabetical.
  std::vector<std::string> keys;
  for (const auto& [key, value] : section.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"default_route", "gateway", "adapter", "wireless", "rdp", "proxy"}));
  for (const auto& run : machine.runner().runs) {
    if (run.program.ends_with("powershell.exe")) {
      // The console user query, whose command starts with $user, gets 10 seconds and the other
      // PowerShell commands get 30. Runs of other programs are not checked here.
      EXPECT_EQ(run.timeout_seconds, run.args.back().starts_with("$user") ? 10 : 30) << run.args.back();
    }
  }
}

// Without a route there is neither an address nor an index to ask about, so the gateway and
// adapter stay empty records and no error is recorded.
TEST(DefaultRouteTest, NoDefaultRouteLeavesAllThreeEmptyWithoutFurtherQueries) {
  ProbeMachine machine("commands-bare");
  const Value section = machine.collector().get_network_info();
  EXPECT_EQ(section["default_route"], Value::object());
  EXPECT_EQ(section["gateway"], Value::object());
  EXPECT_EQ(section["adapter"], Value::object());
  EXPECT_FALSE(ran_command_starting(machine, "Get-NetNeighbor"));
  EXPECT_FALSE(ran_command_starting(machine, "Get-NetAdapter -IfIndex"));
}

TEST(DefaultRouteTest, MissingFieldsAreNotAvailableAndSkipTheirQueries) {
  // The route answer has none of the four reported fields. Each becomes the text N/A, which is
  // neither an address nor a whole number, so it also keeps the two follow-up queries from
  // running.
  ProbeMachine machine("commands-healthy",
                       Value::array({powershell_answer(ROUTE, R"({"DestinationPrefix": "0.0.0.0/0"})")}));
  const Value section = machine.collector().get_network_info();
  EXPECT_EQ(
      section["default_route"],
      Value({{"interface_index", "N/A"}, {"interface_alias", "N/A"}, {"next_hop", "N/A"}, {"route_metric", "N/A"}}));
  EXPECT_FALSE(ran_command_starting(machine, "Get-NetNeighbor"));
  EXPECT_FALSE(ran_command_starting(machine, "Get-NetAdapter -IfIndex"));
}

// The route's fields go into command text; only a well-formed address and a whole number may.
struct RouteFieldCase {
  std::string name;
  Value next_hop;
  Value if_index;
  std::string neighbor_command;  // empty: no neighbour query
  std::string adapter_command;   // empty: no adapter query
};
SORREL_PRINT_CASE_AS(RouteFieldCase, c.name)

class RouteFieldTest : public ::testing::TestWithParam<RouteFieldCase> {};

TEST_P(RouteFieldTest, QueriesOnlyWithSafeFields) {
  const RouteFieldCase& c = GetParam();
  // The neighbour and adapter answers are empty because this test looks at the commands sent and
  // not at what comes back.
  ProbeMachine machine("commands-healthy",
                       Value::array({powershell_answer(ROUTE, route_json(c.next_hop, c.if_index)),
                                     powershell_answer(NEIGHBOR, ""), powershell_answer(ADAPTER, "")}));
  const Value section = machine.collector().get_network_info();
  EXPECT_EQ(section["default_route"]["next_hop"], c.next_hop);  // recorded as received either way
  EXPECT_EQ(section["default_route"]["interface_index"], c.if_index);

  // A query that was not run leaves its text empty, which is how the case table writes "no query".
  // If a command ran more than once, the last one would be compared.
  std::string neighbor, adapter;
  for (const auto& command : commands_run(machine)) {
    if (command.starts_with("Get-NetNeighbor")) neighbor = command;
    if (command.starts_with("Get-NetAdapter -IfIndex")) adapter = command;
  }
  EXPECT_EQ(neighbor, c.neighbor_command);
  EXPECT_EQ(adapter, c.adapter_command);
}

// Begins with the quote that closes the address, since the next hop is placed between single
// quotes. The index stands unquoted, so ADAPTER_TAIL begins with a blank.
const std::string NEIGHBOR_TAIL = "' -ErrorAction SilentlyContinue | Select-Object -First 1 | ConvertTo-Json";
const std::string ADAPTER_TAIL = " -ErrorAction SilentlyContinue | Select-Object -First 1 | ConvertTo-Json";

INSTANTIATE_TEST_SUITE_P(
    Fields, RouteFieldTest,
    ::testing::Values(
        RouteFieldCase{"OnLinkRoute", "0.0.0.0", 7, "Get-NetNeighbor -IPAddress '0.0.0.0" + NEIGHBOR_TAIL,
                       "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"Ipv6NextHop", "fe80::1", 7, "Get-NetNeighbor -IPAddress 'fe80::1" + NEIGHBOR_TAIL,
                       "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"QuoteInNextHop", "10.0.0.1'; Remove-Item -Recurse C:\\; '", 7, "",
                       "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"NextHopWithBlank", "10.0.0.1 ", 7, "", "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"NextHopNumber", 167772161, 7, "", "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"EmptyNextHop", "", 7, "", "Get-NetAdapter -IfIndex 7" + ADAPTER_TAIL},
        RouteFieldCase{"IndexZero", "10.0.0.1", 0, "Get-NetNeighbor -IPAddress '10.0.0.1" + NEIGHBOR_TAIL, ""},
        RouteFieldCase{"IndexAsText", "10.0.0.1", "7; Restart-Computer",
                       "Get-NetNeighbor -IPAddress '10.0.0.1" + NEIGHBOR_TAIL, ""},
        RouteFieldCase{"IndexWithFraction", "10.0.0.1", 7.5, "Get-NetNeighbor -IPAddress '10.0.0.1" + NEIGHBOR_TAIL,
                       ""}),
    [](const auto& info) { return info.param.name; });

// The gateway was read before the adapter query failed, so it stays. The route record, although
// already read, is replaced by one holding just the error.
TEST(DefaultRouteTest, AdapterTimeOutKeepsTheGatewayAndReplacesTheRoute) {
  ProbeMachine machine("commands-healthy",
                       Value::array({powershell_answer(ADAPTER, R"({"Name": "Ethernet"})", 0, "", 8000)}));
  auto collector = machine.collector();
  // Names the command by a part of its text and has to be set before the section is collected,
  // because the commands run during that call.
  machine.runner().shorten_matching = "Get-NetAdapter -IfIndex";
  const Value section = collector.get_network_info();
  // A size of 1 together with a non-empty "error" shows that no route field is left. The wording
  // of the error is left open.
  ASSERT_EQ(section["default_route"].size(), 1u) << section["default_route"];
  EXPECT_FALSE(section["default_route"].value("error", "").empty());
  EXPECT_EQ(section["gateway"], Value({{"ip_address", "192.168.1.1"}, {"state", 5}}));
  EXPECT_EQ(section["adapter"], Value::object());
}

struct RouteFailureCase {
  std::string name;
  Value answer;
  // True where the failure lies in the adapter's own answer, because an earlier failure ends the
  // sequence before that query.
  bool adapter_queried;
};
SORREL_PRINT_CASE_AS(RouteFailureCase, c.name)

class RouteFailureTest : public ::testing::TestWithParam<RouteFailureCase> {};

// Failures of the gateway and adapter queries are recorded under "default_route" as well, so one
// check covers the failure of any of the three.
TEST_P(RouteFailureTest, RecordsOnlyTheErrorAndStops) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}));
  auto collector = machine.collector();
  machine.runner().shorten_matching = "Get-NetRoute";
  const Value section = collector.get_network_info();
  ASSERT_EQ(section["default_route"].size(), 1u) << section["default_route"];
  EXPECT_FALSE(section["default_route"].value("error", "").empty());
  EXPECT_EQ(section["adapter"], Value::object());
  EXPECT_EQ(ran_command_starting(machine, "Get-NetAdapter -IfIndex"), GetParam().adapter_queried);
  EXPECT_EQ(section["wireless"]["Name"], "Wi-Fi");  // the rest of the section goes on
}

// Valid JSON is not enough: a list of two routes and a bare text both parse, but they are not
// records and count as failures like broken output.
INSTANTIATE_TEST_SUITE_P(
    Outputs, RouteFailureTest,
    ::testing::Values(RouteFailureCase{"RouteGarbage", powershell_answer(ROUTE, "Get-NetRoute : broken\n"), false},
                      RouteFailureCase{"RouteList", powershell_answer(ROUTE, "[{\"ifIndex\": 3}, {\"ifIndex\": 4}]"),
                                       false},
                      RouteFailureCase{"RouteTimeOut", powershell_answer(ROUTE, "{}", 0, "", 8000), false},
                      RouteFailureCase{"GatewayGarbage", powershell_answer(NEIGHBOR, "{\"IPAddress\": "), false},
                      RouteFailureCase{"AdapterGarbage", powershell_answer(ADAPTER, "\"Ethernet\""), true}),
    [](const auto& info) { return info.param.name; });

struct AddressCase {
  const char* text;
  bool valid;
};
SORREL_PRINT_CASE_AS(AddressCase, ::testing::PrintToString(c.text))

class AddressTextTest : public ::testing::TestWithParam<AddressCase> {};

// The whole text has to be an address, so a trailing blank or quote makes it invalid, as in the
// next hop cases above.
TEST_P(AddressTextTest, AcceptsOnlyAddressTexts) { EXPECT_EQ(is_ip_address_text(GetParam().text), GetParam().valid); }

// An IPv6 text has at most eight groups, and :: can appear once and must stand for at least one
// group. So 1:2:3:4:5:6:7::8 is refused: its eight written groups leave nothing for :: to fill. A
// group has at most four hex digits, a dotted ending needs all four parts, and a zone suffix such
// as %12 is not accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressTextTest,
    ::testing::Values(AddressCase{"192.168.1.1", true}, AddressCase{"0.0.0.0", true},
                      AddressCase{"255.255.255.255", true}, AddressCase{"256.1.1.1", false},
                      AddressCase{"1.2.3", false}, AddressCase{"1.2.3.4.5", false}, AddressCase{"1..3.4", false},
                      AddressCase{"1.2.3.4 ", false}, AddressCase{"1.2.3.4'", false}, AddressCase{"::", true},
                      AddressCase{"::1", true}, AddressCase{"fe80::1", true}, AddressCase{"2001:db8:0:0:0:0:2:1", true},
                      AddressCase{"2001:DB8::ff00:42:8329", true}, AddressCase{"::ffff:192.0.2.128", true},
                      AddressCase{"1:2:3:4:5:6:7:8:9", false}, AddressCase{"1::2::3", false}, AddressCase{":::", false},
                      AddressCase{"1:2:3:4:5:6:7::8", false}, AddressCase{"12345::1", false},
                      AddressCase{"fe80::1%12", false}, AddressCase{"g::1", false}, AddressCase{"::1.2.3", false},
                      AddressCase{"", false}));

}  // namespace
}  // namespace sorrel
