/*
 * Checks the listings of the local, policy and offline keys, which map each value name to its data
 * and registry type in enumeration order. The secret value is dropped by name, and the offline
 * listing adds its subkeys after the values. The outcome depends on where a failure occurs: a
 * missing key gives an empty listing, a failed enumeration ends the listing without an error, and
 * a refused key throws.
 */
#include <gtest/gtest.h>

#include "diagnostics/display_form.h"
#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::entry;
using testing::GPO_KEY;
using testing::GPO_PATH;
using testing::PRODUCT_KEY;
using testing::PRODUCT_PATH;
using testing::registry_fault;
using testing::RegistryMachine;

const std::string OFFLINE_KEY = "[" + PRODUCT_PATH + "\\offline]\n";

// Returns a vector so that comparing it checks the order of the names, not just which ones are
// present.
std::vector<std::string> names_of(const Value& listing) {
  std::vector<std::string> names;
  for (const auto& [name, value] : listing.items()) names.push_back(name);
  return names;
}

// The secret never reaches the local or policy listing, whatever letter case it was stored in.
TEST(RegistryListings, SecretValueIsLeftOutInAnyLetterCase) {
  // The secret sits between Host and Debug, so the filter has to skip it and carry on. Both keys
  // hold the same values, which lets one expected listing check both methods.
  for (const std::string secret : {"SKey", "skey", "SKEY", "sKeY"}) {
    std::string values = testing::text_value("Host", "api.example.com");
    values += testing::text_value(secret, "s3cr3t-shared");
    values += "\"Debug\"=dword:00000002\n";
    std::string registry = PRODUCT_KEY;
    registry += values;
    registry += GPO_KEY;
    registry += values;
    RegistryMachine machine(registry);
    // The second argument is the registry type: 1 is REG_SZ and 4 is REG_DWORD.
    const Value expected = {{"Host", entry("api.example.com", 1)}, {"Debug", entry(2U, 4)}};
    EXPECT_EQ(machine->get_registry_info(), expected) << secret;
    EXPECT_EQ(machine->get_gpo_registry_info(), expected) << secret;
  }
}

// Only the whole name counts as the secret's. A filter that looked for "SKey" inside a name would
// wrongly drop the first two values here.
TEST(RegistryListings, SimilarNamesStay) {
  RegistryMachine machine(PRODUCT_KEY + "\"SKey2\"=\"a\"\n\"OldSKey\"=\"b\"\n\"S Key\"=\"c\"\n");
  EXPECT_EQ(names_of(machine->get_registry_info()), (std::vector<std::string>{"SKey2", "OldSKey", "S Key"}));
}

// The data tests the edges of each type. Alpha must stay unsigned, not become -1. Mid is UTF-16
// text, "a" and "b" each ended by a zero and the list by one more. Big is little-endian,
// 0x8000000000000001, which is above the signed 64-bit maximum.
TEST(RegistryListings, KeepEnumerationOrderTypesAndData) {
  RegistryMachine machine(PRODUCT_KEY +
                          "\"Zeta\"=\"z\"\n"
                          "\"Alpha\"=dword:ffffffff\n"
                          "\"Mid\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                          "\"Blob\"=hex:00,41\n"
                          "\"Big\"=hex(b):01,00,00,00,00,00,00,80\n");
  const Value listing = machine->get_registry_info();
  EXPECT_EQ(names_of(listing), (std::vector<std::string>{"Zeta", "Alpha", "Mid", "Blob", "Big"}));
  EXPECT_EQ(display_form(listing["Alpha"]["value"]), "4294967295");
  EXPECT_EQ(listing["Mid"], entry(Value::array({"a", "b"}), 7));
  // Byte 0x41 is printable and shows as "A", while 0x00 is escaped.
  EXPECT_EQ(display_form(listing["Blob"]["value"]), "b'\\x00A'");
  EXPECT_EQ(listing["Blob"]["type"], 3);
  EXPECT_EQ(display_form(listing["Big"]["value"]), "9223372036854775809");
}

// Subkeys are listed by name only, so the value "x" inside cache doesn't appear. The "[subkey] "
// prefix marks them off from values, and type 0 gives them a type that the name lookup can still
// resolve.
TEST(RegistryListings, OfflineKeepsEveryValueButTheSecretThenItsSubkeys) {
  RegistryMachine machine(PRODUCT_KEY + OFFLINE_KEY +
                          "\"sKEY\"=\"offline-secret\"\n\"Counter\"=dword:00000003\n"
                          "[" +
                          PRODUCT_PATH +
                          "\\offline\\cache]\n\"x\"=\"y\"\n"
                          "[" +
                          PRODUCT_PATH + "\\offline\\Tokens]\n");
  const Value offline = machine->get_offline_registry_info();
  const Value expected = {
      {"Counter", entry(3U, 4)}, {"[subkey] cache", entry("(subkey)", 0)}, {"[subkey] Tokens", entry("(subkey)", 0)}};
  EXPECT_EQ(offline, expected);
  EXPECT_EQ(DiagnosticsCollector::get_reg_type_name(offline["[subkey] cache"]["type"].get<int>()), "REG_NONE");
}

TEST(RegistryListings, MissingKeysGiveEmptyListings) {
  RegistryMachine nothing("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
  EXPECT_EQ(nothing->get_registry_info(), Value::object());
  EXPECT_EQ(nothing->get_gpo_registry_info(), Value::object());
  EXPECT_EQ(nothing->get_offline_registry_info(), Value::object());

  // A key holding nothing but the secret looks the same as a missing key. The offline listing is
  // empty here because the product key has no such subkey.
  RegistryMachine only_secret(PRODUCT_KEY + "\"SKey\"=\"s\"\n");
  EXPECT_EQ(only_secret->get_registry_info(), Value::object());
  EXPECT_EQ(only_secret->get_offline_registry_info(), Value::object());
}

// The key itself opens; only the enumeration fails. The caller gets what was collected up to then,
// here nothing, and no sign that the listing is incomplete.
TEST(RegistryListings, FailedEnumerationEndsTheListingQuietly) {
  RegistryMachine machine(PRODUCT_KEY + "\"Host\"=\"api.example.com\"\n",
                          Value::array({registry_fault(PRODUCT_PATH, "enumerate", "other")}));
  EXPECT_EQ(machine->get_registry_info(), Value::object());
}

TEST(RegistryListings, RefusedKeyPassesToTheCaller) {
  struct Case {
    const char* name;
    std::string refused;
    Value (DiagnosticsCollector::*listing)() const;
  };
  const std::vector<Case> cases = {
      {"local", PRODUCT_PATH, &DiagnosticsCollector::get_registry_info},
      {"policy", GPO_PATH, &DiagnosticsCollector::get_gpo_registry_info},
      {"offline", PRODUCT_PATH + "\\offline", &DiagnosticsCollector::get_offline_registry_info},
  };
  // All three keys exist and one is refused per case, so the exception must come from the key that
  // the method under test opens.
  const std::string registry = PRODUCT_KEY + "\"Host\"=\"h\"\n" + OFFLINE_KEY + GPO_KEY + "\"Host\"=\"h\"\n";
  for (const auto& c : cases) {
    RegistryMachine machine(registry, Value::array({registry_fault(c.refused, "open", "access_denied")}));
    // The inner parentheses are required because a call binds more tightly than the member pointer
    // operator.
    EXPECT_THROW((machine.collector().*c.listing)(), platform::RegistryError) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
