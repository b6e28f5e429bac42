/*
 * Checks how the SCHANNEL client settings of each protocol become a flag and a status text.
 * Enabled is considered first, then DisabledByDefault; with neither, the flag is null because the
 * system default applies. Missing keys are a normal state and still produce an entry, but a key or
 * value that can't be read throws, and the caller then gets no listing at all.
 */
#include <gtest/gtest.h>

#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::registry_fault;
using testing::RegistryMachine;

const std::string PROTOCOLS_PATH =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\SecurityProviders\\SCHANNEL\\Protocols";

// Returns the path without brackets, so it fits both a section header and a fault.
std::string client_key(const std::string& protocol) { return PROTOCOLS_PATH + "\\" + protocol + "\\Client"; }

// Only a numeric zero counts as zero, whatever its width. The text "0" and the single byte 00
// therefore mean enabled under Enabled, and by the same rule the text "0" under DisabledByDefault
// means disabled by default. When both values are present and Enabled is 0, the status is
// "Disabled" and the other value has no say.
TEST(TlsInfo, FirstApplicableRuleDecides) {
  struct Case {
    const char* name;
    std::string values;  // of the TLS 1.2 Client key; null: no Client key at all
    Value enabled;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"Enabled 1", "\"Enabled\"=dword:00000001\n", true, "Enabled"},
      {"Enabled all bits", "\"Enabled\"=dword:ffffffff\n", true, "Enabled"},
      {"Enabled 0 decides before DisabledByDefault 0",
       "\"Enabled\"=dword:00000000\n\"DisabledByDefault\"=dword:00000000\n", false, "Disabled"},
      {"Enabled 0 as a qword", "\"Enabled\"=hex(b):00,00,00,00,00,00,00,00\n", false, "Disabled"},
      {"Enabled as text 0 is not the number 0", "\"Enabled\"=\"0\"\n", true, "Enabled"},
      {"Enabled as bytes", "\"Enabled\"=hex:00\n", true, "Enabled"},
      {"only DisabledByDefault 1", "\"DisabledByDefault\"=dword:00000001\n", false, "Disabled by default"},
      {"only DisabledByDefault 0", "\"DisabledByDefault\"=dword:00000000\n", true, "Enabled by default"},
      {"DisabledByDefault as text 0", "\"DisabledByDefault\"=\"0\"\n", false, "Disabled by default"},
      {"Client key without either", "\"Other\"=dword:00000001\n", nullptr, "Not configured (using system default)"},
  };
  for (const auto& c : cases) {
    RegistryMachine machine("[" + client_key("TLS 1.2") + "]\n" + c.values);
    const Value tls = machine->get_tls_info();
    // The dumps are compared so that null, false and the order of the two fields are all pinned.
    const Value expected = {{"enabled", c.enabled}, {"status", c.status}};
    EXPECT_EQ(tls["TLS 1.2"].dump(), expected.dump()) << c.name;
  }
}

// Just one protocol has a Client key here, yet six entries must appear, in the collector's fixed
// order.
TEST(TlsInfo, AllSixProtocolsInOrderEvenWithoutKeys) {
  RegistryMachine machine("[" + client_key("SSL 3.0") + "]\n\"Enabled\"=dword:00000000\n[" + PROTOCOLS_PATH +
                          "\\TLS 1.3\\Server]\n\"Enabled\"=dword:00000001\n");
  const Value tls = machine->get_tls_info();
  std::vector<std::string> names;
  for (const auto& [name, setting] : tls.items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"SSL 2.0", "SSL 3.0", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3"}));
  EXPECT_EQ(tls["SSL 3.0"]["status"], "Disabled");
  // A Server key says nothing about the client side.
  EXPECT_EQ(tls["TLS 1.3"].dump(), R"j({"enabled":null,"status":"Not configured (using system default)"})j");
}

// Enabled is 1 in the stored data and would settle the status alone, yet a refused
// DisabledByDefault still throws. Reading the second value only when the first is absent would
// break that last case.
TEST(TlsInfo, RefusedClientKeyOrValuePassesToTheCaller) {
  struct Case {
    const char* name;
    Value fault;
  };
  const std::vector<Case> cases = {
      {"open refused", registry_fault(client_key("TLS 1.0"), "open", "access_denied")},
      {"open other", registry_fault(client_key("TLS 1.0"), "open", "other")},
      {"Enabled unreadable", registry_fault(client_key("TLS 1.0"), "read", "other", "Enabled")},
      {"DisabledByDefault refused",
       registry_fault(client_key("TLS 1.0"), "read", "access_denied", "DisabledByDefault")},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(
        "[" + client_key("TLS 1.0") + "]\n\"Enabled\"=dword:00000001\n\"DisabledByDefault\"=dword:00000000\n",
        Value::array({c.fault}));
    EXPECT_THROW(machine->get_tls_info(), platform::RegistryError) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
