/*
 * Checks two steps that belong together: reading six named policy values, and describing three of
 * them as UAC settings in words. The second step works only on the mapping passed to it, so most
 * of its cases are built by hand without a registry. Failures while reading the policy key don't
 * throw; they shorten or empty the mapping, and the description then falls back to the default
 * texts. The last test runs both steps in sequence.
 */
#include <gtest/gtest.h>

#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::entry;
using testing::registry_fault;
using testing::RegistryMachine;

const std::string POLICY_PATH = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const std::string POLICY_KEY = "[" + POLICY_PATH + "]\n";

// Stands in the mapping for a value that is absent from the registry. It carries no type, unlike a
// real entry, which has both data and type.
const Value NOT_CONFIGURED = {{"value", "Not configured"}};

// The order comes from the collector's own list and not from the registry: DisableCAD is stored
// first but reported last. Values outside that list, such as Unrelated, are ignored.
TEST(PolicyInfo, SixNamesInOrderWithMarkersForAbsentValues) {
  RegistryMachine machine(POLICY_KEY +
                          "\"DisableCAD\"=dword:00000001\n"
                          "\"EnableLUA\"=dword:00000001\n"
                          "\"ConsentPromptBehaviorAdmin\"=dword:00000005\n"
                          "\"Unrelated\"=dword:00000009\n");
  const Value expected = {{"HideFastUserSwitching", NOT_CONFIGURED},
                          {"DontDisplayLastUserName", NOT_CONFIGURED},
                          {"EnableLUA", entry(1U, 4)},
                          {"ConsentPromptBehaviorAdmin", entry(5U, 4)},
                          {"ConsentPromptBehaviorUser", NOT_CONFIGURED},
                          {"DisableCAD", entry(1U, 4)}};
  EXPECT_EQ(machine->get_policy_info().dump(), expected.dump());
}

// An absent value gets a marker and the walk goes on, but an unreadable one stops it and gets no
// entry. The number kept is therefore the count of names ahead of the failing one:
// ConsentPromptBehaviorAdmin is fourth, so three remain, two markers and EnableLUA.
TEST(PolicyInfo, UnreadableValueEndsTheWalkKeepingEarlierEntries) {
  struct Case {
    const char* failing;
    const char* error;
    std::size_t kept;
  };
  for (const Case c : {Case{"HideFastUserSwitching", "other", 0}, Case{"EnableLUA", "other", 2},
                       Case{"ConsentPromptBehaviorAdmin", "access_denied", 3}, Case{"DisableCAD", "other", 5}}) {
    RegistryMachine machine(POLICY_KEY + "\"EnableLUA\"=dword:00000000\n\"" + c.failing + "\"=dword:00000001\n",
                            Value::array({registry_fault(POLICY_PATH, "read", c.error, c.failing)}));
    const Value policy = machine->get_policy_info();
    EXPECT_EQ(policy.size(), c.kept) << c.failing;
    EXPECT_FALSE(policy.contains(c.failing)) << c.failing;
  }
}

// A missing key and a refused key look alike to the caller. Neither yields markers, so an empty
// mapping differs from a key that merely lacks the values.
TEST(PolicyInfo, KeyThatCannotBeOpenedGivesAnEmptyMapping) {
  RegistryMachine missing("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
  EXPECT_EQ(missing->get_policy_info(), Value::object());
  RegistryMachine refused(POLICY_KEY + "\"EnableLUA\"=dword:00000001\n",
                          Value::array({registry_fault(POLICY_PATH, "open", "access_denied")}));
  EXPECT_EQ(refused->get_policy_info(), Value::object());
}

// A missing name, a marker and an entry without a value all give the default text. For the two
// prompt settings a stored default reads the same as an absent one (admin 5, user 1), but
// EnableLUA 1 gives "Yes" and only its absence gives "Yes (default)". Numbers outside the tables
// differ as well: EnableLUA 2 is shown bare as "2", while the prompt settings give "Unknown (2)".
// The user table has a gap at 2, between 1 and 3.
TEST(UacStatus, DescribesEachSettingByItsTable) {
  struct Case {
    const char* name;
    Value policy;
    std::vector<std::string> texts;  // enabled, admin, user
  };
  // A null argument leaves the name out of the mapping. That is a different case from an entry
  // whose value is null, which is described as "Unknown (None)".
  const auto of = [](Value lua, Value admin, Value user) {
    Value policy = Value::object();
    if (!lua.is_null()) policy["EnableLUA"] = std::move(lua);
    if (!admin.is_null()) policy["ConsentPromptBehaviorAdmin"] = std::move(admin);
    if (!user.is_null()) policy["ConsentPromptBehaviorUser"] = std::move(user);
    return policy;
  };
  const std::vector<Case> cases = {
      {"empty section",
       Value::object(),
       {"Yes (default)", "Prompt for consent for non-Windows binaries (default)",
        "Prompt for credentials on the secure desktop (default)"}},
      {"markers",
       of(NOT_CONFIGURED, NOT_CONFIGURED, NOT_CONFIGURED),
       {"Yes (default)", "Prompt for consent for non-Windows binaries (default)",
        "Prompt for credentials on the secure desktop (default)"}},
      {"entries without a value",
       of(Value::object(), Value::object(), Value::object()),
       {"Yes (default)", "Prompt for consent for non-Windows binaries (default)",
        "Prompt for credentials on the secure desktop (default)"}},
      {"lowest numbers",
       of(entry(1U, 4), entry(0U, 4), entry(0U, 4)),
       {"Yes", "Elevate without prompting", "Automatically deny elevation requests"}},
      {"UAC off",
       of(entry(0U, 4), entry(1U, 4), entry(1U, 4)),
       {"No (security risk)", "Prompt for credentials on the secure desktop",
        "Prompt for credentials on the secure desktop (default)"}},
      {"LUA 2 is shown as it is",
       of(entry(2U, 4), entry(2U, 4), entry(3U, 4)),
       {"2", "Prompt for consent on the secure desktop", "Prompt for credentials"}},
      {"user 2 is unknown",
       of(entry(1U, 4), entry(3U, 4), entry(2U, 4)),
       {"Yes", "Prompt for credentials", "Unknown (2)"}},
      {"admin 4, user 4", of(entry(1U, 4), entry(4U, 4), entry(4U, 4)), {"Yes", "Prompt for consent", "Unknown (4)"}},
      {"admin 5, user all bits",
       of(entry(1U, 4), entry(5U, 4), entry(4294967295U, 4)),
       {"Yes", "Prompt for consent for non-Windows binaries (default)", "Unknown (4294967295)"}},
      {"admin 6",
       of(entry(1U, 4), entry(6U, 4), entry(1U, 4)),
       {"Yes", "Unknown (6)", "Prompt for credentials on the secure desktop (default)"}},
      // Numbers match whole-number data only; registry text that reads "Not configured" is not the marker.
      {"text data",
       of(entry("1", 1), entry("5", 1), entry("Not configured", 1)),
       {"1", "Unknown (5)", "Unknown (Not configured)"}},
      {"bytes and null",
       of(entry(Value::binary({1}), 3), entry(nullptr, 3), entry(Value::array({"1"}), 7)),
       {"b'\\x01'", "Unknown (None)", "Unknown (['1'])"}},
  };
  // One collector with a default host serves all cases, since the status is worked out from the
  // argument alone.
  const DiagnosticsCollector collector(platform::Host{}, ToolPaths{});
  for (const auto& c : cases) {
    const Value status = collector.get_uac_status(c.policy);
    // A wrong size ends the test here, so the lookups below don't run on a mapping that lacks a
    // field.
    ASSERT_EQ(status.size(), 3U) << c.name;
    EXPECT_EQ(status["enabled"], c.texts[0]) << c.name;
    EXPECT_EQ(status["admin"], c.texts[1]) << c.name;
    EXPECT_EQ(status["user"], c.texts[2]) << c.name;
  }
}

// Only the user setting is stored, so the other two arrive as markers and must come out as
// defaults. The raw strings need the delimiter j because the text contains a closing parenthesis
// followed by a quote, which would end a plain raw string early.
TEST(UacStatus, ReadsTheProbedSection) {
  RegistryMachine machine(POLICY_KEY + "\"ConsentPromptBehaviorUser\"=dword:00000003\n");
  const Value status = machine->get_uac_status(machine->get_policy_info());
  EXPECT_EQ(status.dump(),
            R"j({"enabled":"Yes (default)","admin":"Prompt for consent for non-Windows binaries (default)",)j"
            R"j("user":"Prompt for credentials"})j");
}

}  // namespace
}  // namespace sorrel
