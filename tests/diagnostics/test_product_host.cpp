/*
 * Checks how the collector finds the configured host in the registry and, as a separate step, how
 * it judges that host. Validation is a static call on a plain value and needs no machine.
 * Resolution runs against a registry built from text plus a list of injected faults. It hands back
 * the stored data as it is, even a number or a malformed name, so a caller has to validate the
 * result itself. The last test joins the two steps.
 */
#include <gtest/gtest.h>

#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::GPO_KEY;
using testing::GPO_PATH;
using testing::PRODUCT_KEY;
using testing::registry_fault;
using testing::RegistryMachine;

// An accepted host comes back unchanged, so "API-1.Example-2.COM" keeps its capitals. Data that
// isn't text gives null instead of an exception, even a list whose single item would pass. The
// trailing newline case requires the match to cover the whole text.
TEST(ValidateHost, AcceptsOnlyLettersDigitsDotsAndHyphens) {
  struct Case {
    Value host;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"api.example.com", true},
      {"API-1.Example-2.COM", true},
      {"10.0.0.5", true},
      {"api.example.com:443", false},
      {"my_host.example.com", false},
      {"api example.com", false},
      {" ", false},
      {"api.example.com/auth", false},
      {"api.example.com\\x", false},
      {"", false},
      {"api.example.com\n", false},
      {"api.example.com'; Remove-Item C:\\ -Recurse; '", false},
      {"$(whoami).example.com", false},
      {"exämple.com", false},
      {nullptr, false},
      {42, false},
      {Value::array({"api.example.com"}), false},
      {Value::binary({'a', 'p', 'i'}), false},
  };
  for (const auto& c : cases) {
    const Value validated = DiagnosticsCollector::_validate_host(c.host);
    if (c.accepted) {
      EXPECT_EQ(validated, c.host) << c.host.dump();
    } else {
      EXPECT_TRUE(validated.is_null()) << c.host.dump();
    }
  }
}

// Policy data that is empty or zero counts as not set and the local key is tried next, while 5 is
// returned as the number 5. A refused key or unreadable value also falls through to the local host
// rather than throwing.
TEST(ResolveHost, GroupPolicyFirstThenLocalSkippingEmptyData) {
  struct Case {
    const char* name;
    std::string registry;
    Value faults;
    Value host;
  };
  // Added to most cases so that a skipped policy value shows up as this host and not as null.
  const std::string local = PRODUCT_KEY + "\"Host\"=\"local.example.com\"\n";
  const std::vector<Case> cases = {
      {"both set: policy wins", GPO_KEY + "\"Host\"=\"gpo.example.com\"\n" + local, Value::array(), "gpo.example.com"},
      {"policy empty text", GPO_KEY + "\"Host\"=\"\"\n" + local, Value::array(), "local.example.com"},
      {"policy zero", GPO_KEY + "\"Host\"=dword:00000000\n" + local, Value::array(), "local.example.com"},
      {"policy empty list", GPO_KEY + "\"Host\"=hex(7):00,00\n" + local, Value::array(), "local.example.com"},
      {"policy empty bytes", GPO_KEY + "\"Host\"=hex:\n" + local, Value::array(), "local.example.com"},
      {"policy key without Host", GPO_KEY + "\"Other\"=\"x\"\n" + local, Value::array(), "local.example.com"},
      {"policy number kept as data", GPO_KEY + "\"Host\"=dword:00000005\n" + local, Value::array(), 5U},
      {"policy only, product missing", GPO_KEY + "\"Host\"=\"gpo.example.com\"\n", Value::array(), "gpo.example.com"},
      {"policy key refused", GPO_KEY + "\"Host\"=\"gpo.example.com\"\n" + local,
       Value::array({registry_fault(GPO_PATH, "open", "access_denied")}), "local.example.com"},
      {"policy value unreadable", GPO_KEY + "\"Host\"=\"gpo.example.com\"\n" + local,
       Value::array({registry_fault(GPO_PATH, "read", "other", "Host")}), "local.example.com"},
      {"neither", PRODUCT_KEY + "\"Debug\"=dword:00000001\n", Value::array(), nullptr},
      {"both empty", GPO_KEY + "\"Host\"=\"\"\n" + PRODUCT_KEY + "\"Host\"=\"\"\n", Value::array(), nullptr},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    EXPECT_EQ(machine->_resolve_host(), c.host) << c.name;
  }
}

// The report shows the host as stored, so a bad setting stays visible to the reader, while
// validation turns the same text into null.
TEST(ResolveHost, UnsafeHostIsRecordedButFailsValidation) {
  for (const std::string host : {"api.example.com:8443", "my_host.example.com", "api example.com"}) {
    RegistryMachine machine(PRODUCT_KEY + testing::text_value("Host", host));
    const Value info = machine->get_sorrel_info();
    EXPECT_EQ(info["host"], host);
    EXPECT_TRUE(DiagnosticsCollector::_validate_host(machine->_resolve_host()).is_null()) << host;
  }
}

}  // namespace
}  // namespace sorrel
