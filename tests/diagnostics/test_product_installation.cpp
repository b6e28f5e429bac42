/*
 * Checks the product record, whose three fields come from separate places: the product key decides
 * "installed", a scan of the Uninstall entries gives the version, and the policy or local key
 * gives the host. They vary independently, so an installed product may still report the version
 * "Not installed". Failures are treated differently too: trouble under Uninstall costs only the
 * version, but a refused product key throws.
 */
#include <gtest/gtest.h>

#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::GPO_KEY;
using testing::PRODUCT_KEY;
using testing::PRODUCT_PATH;
using testing::registry_fault;
using testing::RegistryMachine;

const std::string UNINSTALL_PATH = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Builds one subkey section. The values must end in a newline, because the next entry's header is
// appended directly after them.
std::string uninstall_entry(const std::string& id, const std::string& values) {
  return "[" + UNINSTALL_PATH + "\\" + id + "]\n" + values;
}

// An empty version leaves DisplayVersion out altogether instead of storing empty text, which the
// "first match lacks a version" case depends on.
std::string named(const std::string& display_name, const std::string& version = "") {
  std::string values = "\"DisplayName\"=\"" + display_name + "\"\n";
  if (!version.empty()) values += "\"DisplayVersion\"=\"" + version + "\"\n";
  return values;
}

// An entry is usable when its DisplayName is text containing the product name in the same letter
// case and it also has a DisplayVersion. Unusable entries are passed over, so {A} without a
// version yields to {B} with 3.0.5, but with 2.0 in {A} and 3.0 in {B} the answer is 2.0. A
// refused entry isn't passed over: it ends the scan, and the match in {B} is never reached.
TEST(SorrelInfo, VersionComesFromTheFirstUsableUninstallEntry) {
  struct Case {
    const char* name;
    std::string entries;
    Value faults;
    std::string version;
  };
  const std::string product = "Sorrel Authentication for Windows Logon";
  const std::vector<Case> cases = {
      {"plain match",
       uninstall_entry("{A}", named("Other App", "9.9")) + uninstall_entry("{B}", named(product, "3.1.0")),
       Value::array(), "3.1.0"},
      {"name holds the product name", uninstall_entry("{B}", named(product + " (x64)", "3.2.1")), Value::array(),
       "3.2.1"},
      {"first match lacks a version",
       uninstall_entry("{A}", named(product)) + uninstall_entry("{B}", named(product, "3.0.5")), Value::array(),
       "3.0.5"},
      {"first match wins",
       uninstall_entry("{A}", named(product, "2.0")) + uninstall_entry("{B}", named(product, "3.0")), Value::array(),
       "2.0"},
      {"other letter case does not match",
       uninstall_entry("{A}", named("SORREL Authentication for Windows Logon", "3.1")), Value::array(),
       "Not installed"},
      {"entry without a display name and one not text",
       uninstall_entry("{A}", "\"DisplayVersion\"=\"1.0\"\n") +
           uninstall_entry("{B}", "\"DisplayName\"=dword:00000001\n\"DisplayVersion\"=\"1.1\"\n") +
           uninstall_entry("{C}", named(product, "3.3")),
       Value::array(), "3.3"},
      {"refused entry ends the scan",
       uninstall_entry("{A}", named("Other App", "1")) + uninstall_entry("{B}", named(product, "3.1")),
       Value::array({registry_fault(UNINSTALL_PATH + "\\{A}", "open", "access_denied")}), "Not installed"},
      {"refused Uninstall key", uninstall_entry("{B}", named(product, "3.1")),
       Value::array({registry_fault(UNINSTALL_PATH, "open", "access_denied")}), "Not installed"},
      {"no entries", "", Value::array(), "Not installed"},
  };
  for (const auto& c : cases) {
    // The product key is present in each case, so "installed" must stay true even when no version
    // is found.
    RegistryMachine machine(PRODUCT_KEY + "\"Debug\"=dword:00000000\n" + c.entries, c.faults);
    const Value info = machine->get_sorrel_info();
    EXPECT_EQ(info["version"], c.version) << c.name;
    EXPECT_EQ(info["installed"], true) << c.name;
  }
}

// Comparing the dumped text pins the order of the fields as well as their values.
TEST(SorrelInfo, FieldsInOrderWithHostLast) {
  RegistryMachine machine(PRODUCT_KEY + "\"Host\"=\"api.example.com\"\n" +
                          uninstall_entry("{B}", named("Sorrel Authentication for Windows Logon", "3.1.0")));
  EXPECT_EQ(machine->get_sorrel_info().dump(), R"({"installed":true,"version":"3.1.0","host":"api.example.com"})");
}

// Without a host the field is left out, not set to null. A policy host is recorded even though the
// product key is missing.
TEST(SorrelInfo, NotInstalledStillRecordsAPolicyHost) {
  RegistryMachine absent("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
  EXPECT_EQ(absent->get_sorrel_info().dump(), R"({"installed":false,"version":"Not installed"})");

  RegistryMachine policy_only(GPO_KEY + "\"Host\"=\"gpo.example.com\"\n");
  EXPECT_EQ(policy_only->get_sorrel_info().dump(),
            R"({"installed":false,"version":"Not installed","host":"gpo.example.com"})");
}

// A missing product key means not installed, but a key that can't be opened leaves that question
// unanswered, so both kinds of error must reach the caller instead of becoming false.
TEST(SorrelInfo, RefusedProductKeyPassesToTheCaller) {
  for (const char* error : {"access_denied", "other"}) {
    RegistryMachine machine(PRODUCT_KEY + "\"Host\"=\"api.example.com\"\n",
                            Value::array({registry_fault(PRODUCT_PATH, "open", error)}));
    EXPECT_THROW(machine->get_sorrel_info(), platform::RegistryError) << error;
  }
}

}  // namespace
}  // namespace sorrel
