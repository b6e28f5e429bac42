/*
 * Checks the one-line status texts drawn from the registry: the log level, whether the policy key
 * exists, and which provider handled the last logon. These methods answer with text even when the
 * registry refuses access, so a report line can be filled in without catching anything. The log
 * level tells a missing key, a missing value and a failed read apart, whereas the last logon gives
 * the same answer for all three.
 */
#include <gtest/gtest.h>

#include "common/text.h"
#include "diagnostics/product_guids.h"
#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::GPO_KEY;
using testing::GPO_PATH;
using testing::PRODUCT_KEY;
using testing::PRODUCT_PATH;
using testing::registry_fault;
using testing::RegistryMachine;

const std::string LOGON_UI_PATH =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI";

// Serves the two tests that expect a single text; the last logon needs two and has its own type.
struct TextCase {
  const char* name;
  std::string registry;
  Value faults;
  std::string text;
};

// Only the numbers 1 and 2 select another level. Anything else stored gives "Info", including the
// text "1", while "Info (default)" is kept for a missing value. The width of the number doesn't
// matter, so a qword 2 is "Trace". A Debug value under the policy key isn't consulted.
TEST(DebugStatus, NamesTheProductLogLevel) {
  const std::vector<TextCase> cases = {
      {"0", PRODUCT_KEY + "\"Debug\"=dword:00000000\n", Value::array(), "Info"},
      {"1", PRODUCT_KEY + "\"Debug\"=dword:00000001\n", Value::array(), "Debug"},
      {"2", PRODUCT_KEY + "\"Debug\"=dword:00000002\n", Value::array(), "Trace"},
      {"7", PRODUCT_KEY + "\"Debug\"=dword:00000007\n", Value::array(), "Info"},
      {"qword 2", PRODUCT_KEY + "\"Debug\"=hex(b):02,00,00,00,00,00,00,00\n", Value::array(), "Trace"},
      {"text 1", PRODUCT_KEY + "\"Debug\"=\"1\"\n", Value::array(), "Info"},
      {"empty bytes", PRODUCT_KEY + "\"Debug\"=hex:\n", Value::array(), "Info"},
      {"no Debug value", PRODUCT_KEY + "\"Host\"=\"h\"\n", Value::array(), "Info (default)"},
      {"no product key", GPO_KEY + "\"Debug\"=dword:00000001\n", Value::array(), "N/A"},
      {"value unreadable", PRODUCT_KEY + "\"Debug\"=dword:00000001\n",
       Value::array({registry_fault(PRODUCT_PATH, "read", "access_denied", "Debug")}), "Unknown"},
      {"key refused", PRODUCT_KEY + "\"Debug\"=dword:00000001\n",
       Value::array({registry_fault(PRODUCT_PATH, "open", "access_denied")}), "Unknown"},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    EXPECT_EQ(machine->get_debug_status(), c.text) << c.name;
  }
}

// The key's existence is enough; it needs no values. The answers are texts and not booleans, which
// leaves room for the third one when the key is refused.
TEST(GpoStatus, SaysWhetherThePolicyKeyExists) {
  const std::vector<TextCase> cases = {
      {"present", GPO_KEY, Value::array(), "True"},
      {"absent", PRODUCT_KEY, Value::array(), "False"},
      {"refused", GPO_KEY, Value::array({registry_fault(GPO_PATH, "open", "access_denied")}), "Unable to determine"},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    EXPECT_EQ(machine->check_gpo_status(), c.text) << c.name;
  }
}

// The provider is reported exactly as stored. The comparison with the product's GUIDs ignores
// letter case but covers the whole text, so a leading "x" turns "Yes" into "No". Where there is no
// provider to compare, the answer is "Unable to determine" and not "No".
TEST(LastLogon, ProviderAndWhetherItWasTheProduct) {
  struct Case {
    const char* name;
    std::string registry;
    Value faults;
    std::string provider;
    std::string was_sorrel;
  };
  const std::string logon_ui = "[" + LOGON_UI_PATH + "]\n";
  // Taken from the product's list, so it follows a change there. The upper-case GUID below is
  // written out and has to be kept in step by hand.
  const std::string own_lower = to_lower_ascii(SORREL_COMPONENT_GUIDS[0]);
  const std::string own_upper = "{E35B07A9-C2F4-41D8-B96E-5A8D2C1F0E67}";
  const std::string password_tile = "{60b78e88-ead8-445c-9cfd-0b87f74ea6cd}";
  const std::vector<Case> cases = {
      {"product GUID in lower case", logon_ui + "\"LastLoggedOnProvider\"=\"" + own_lower + "\"\n", Value::array(),
       own_lower, "Yes"},
      {"product GUID in upper case", logon_ui + "\"LastLoggedOnProvider\"=\"" + own_upper + "\"\n", Value::array(),
       own_upper, "Yes"},
      {"another provider", logon_ui + "\"LastLoggedOnProvider\"=\"" + password_tile + "\"\n", Value::array(),
       password_tile, "No"},
      {"product GUID inside a longer text", logon_ui + "\"LastLoggedOnProvider\"=\"x" + own_upper + "\"\n",
       Value::array(), "x" + own_upper, "No"},
      {"no value", logon_ui + "\"Other\"=\"x\"\n", Value::array(), "N/A", "Unable to determine"},
      {"no key", PRODUCT_KEY, Value::array(), "N/A", "Unable to determine"},
      {"value refused", logon_ui + "\"LastLoggedOnProvider\"=\"" + own_upper + "\"\n",
       Value::array({registry_fault(LOGON_UI_PATH, "read", "access_denied", "LastLoggedOnProvider")}), "N/A",
       "Unable to determine"},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    EXPECT_EQ(machine->get_last_logon_provider(), c.provider) << c.name;
    EXPECT_EQ(machine->check_last_logon_was_sorrel(), c.was_sorrel) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
