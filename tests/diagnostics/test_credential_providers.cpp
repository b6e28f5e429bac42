/*
 * Builds small registry texts, loads each into a RegistryMachine and compares what the credential
 * provider analysis reports with hand-written expectations. The helpers at the top write the key
 * sections and the expected conflict entries, so a case table reads as registrations next to their
 * result. A machine is built anew for each case, which keeps the keys and injected faults of one
 * case out of the next. The tests go from the plain listing through the product count and the
 * conflict rules to walks cut short by faults, and end with the name lookup that the listing's
 * names agree with.
 */
#include <gtest/gtest.h>

#include <optional>

#include "registry_test_machine.h"

namespace sorrel {
namespace {

using testing::registry_fault;
using testing::RegistryMachine;

// Carries the full hive name because it goes into registry text sections and fault keys. The two
// paths below are built from it during static initialization, which runs in order of definition
// within a file, so it must stay above them.
const std::string AUTH_PATH = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication";
const std::string PROVIDERS_PATH = AUTH_PATH + "\\Credential Providers";
const std::string FILTERS_PATH = AUTH_PATH + "\\Credential Provider Filters";

// The analysis counts these two as product components. Their letter case matters to the tests: a
// GUID is recognized in either case, but two spellings of it count separately.
const std::string OWN_PROVIDER = "{6A0F93C2-1B5E-4D7A-9E21-C4B7D0A38F15}";
const std::string OWN_FILTER = "{E35B07A9-C2F4-41d8-B96E-5A8D2C1F0E67}";
const std::string ADSELF = "{B80B099C-62EA-43cd-9540-3DD26AF3B2B0}";
const std::string PASSWORD = "{60b78e88-ead8-445c-9cfd-0b87f74ea6cd}";
const std::string SMARTCARD = "{8FD7E19C-3BF7-489B-A72C-846AB3678C96}";

// Writes one key section. An absent name leaves out the default value line, while a present one
// writes it even when its text is empty, so the two registry states can be tested apart. The name
// is pasted in without escaping, so a quote or backslash in it would change the registry text. For
// example, guid {A1} with name P gives a section header ending in \{A1}] followed by the line
// @="P".
std::string registration(const std::string& base, const std::string& guid, std::optional<std::string> name) {
  std::string text = "[" + base + "\\" + guid + "]\n";
  if (name) text += "@=\"" + *name + "\"\n";
  return text;
}
std::string provider(const std::string& guid, std::optional<std::string> name) {
  return registration(PROVIDERS_PATH, guid, std::move(name));
}
std::string filter(const std::string& guid, std::optional<std::string> name) {
  return registration(FILTERS_PATH, guid, std::move(name));
}

// The keys must be added in the order the analysis uses, because the conflict lists are compared
// as dumped text and a different key order would fail.
Value conflict(const std::string& guid, const std::string& name, const std::string& reason) {
  return {{"guid", guid}, {"name", name}, {"reason", reason}};
}
// Both reasons are compared word for word with the analysis result.
const char* BY_GUID = "Known conflicting GUID";
const char* BY_NAME = "Known conflicting provider name";

TEST(CredentialProviders, ListsEveryRegistrationWithNamesAndCounts) {
  RegistryMachine machine(provider(PASSWORD, "PasswordProvider") +
                          provider(OWN_PROVIDER, "Sorrel Credential Provider") + provider(SMARTCARD, "") +
                          provider("{11111111-2222-3333-4444-555555555555}", std::nullopt) +
                          filter(OWN_FILTER, "Sorrel Filter"));
  const Value result = machine->analyze_credential_providers();
  // "total" counts providers alone, so five registered keys give 4 and 1. "sorrel_found" adds both
  // kinds: one provider and one filter make 2. The providers are expected in the order of the
  // registry text, with {11111111-...} last although sorting would put it first. The last two
  // providers have no usable name and show their GUID instead.
  const Value expected = {
      {"total", 4U},
      {"filters", 1U},
      {"sorrel_found", 2U},
      {"conflicts", Value::array()},
      {"all_providers",
       {{{"guid", PASSWORD}, {"name", "PasswordProvider"}, {"is_sorrel", false}},
        {{"guid", OWN_PROVIDER}, {"name", "Sorrel Credential Provider"}, {"is_sorrel", true}},
        {{"guid", SMARTCARD}, {"name", SMARTCARD}, {"is_sorrel", false}},
        {{"guid", "{11111111-2222-3333-4444-555555555555}"},
         {"name", "{11111111-2222-3333-4444-555555555555}"},
         {"is_sorrel", false}}}},
      {"all_filters", {{{"guid", OWN_FILTER}, {"name", "Sorrel Filter"}, {"is_sorrel", true}}}},
  };
  EXPECT_EQ(result.dump(), expected.dump());
}

// The count is of distinct GUID texts, not of registrations. One GUID registered as provider and
// filter gives 1, but the same GUID with the filter's letters in lower case gives 2, because
// repeats are found by exact comparison.
TEST(CredentialProviders, ProductComponentsCountByExactText) {
  struct Case {
    const char* name;
    std::string registry;
    std::size_t sorrel_found;
  };
  const std::string lower_own = "{6a0f93c2-1b5e-4d7a-9e21-c4b7d0a38f15}";
  // In "three components" the middle GUID appears nowhere else in these tests. The count of 3
  // shows that it is recognized as a component as well, since without it the result would be 2.
  const std::vector<Case> cases = {
      {"provider and filter, same text", provider(OWN_PROVIDER, "P") + filter(OWN_PROVIDER, "F"), 1},
      {"provider and filter, other letter case", provider(OWN_PROVIDER, "P") + filter(lower_own, "F"), 2},
      {"lower-case provider only", provider(lower_own, "P"), 1},
      {"three components",
       provider(OWN_PROVIDER, "P") + provider("{2D9C41E7-8A03-4B6F-A5D2-7E19F0C6B324}", "Q") + filter(OWN_FILTER, "F"),
       3},
      {"none", provider(PASSWORD, "PasswordProvider"), 0},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry);
    EXPECT_EQ(machine->analyze_credential_providers()["sorrel_found"], c.sorrel_found) << c.name;
  }
}

// The cases fix the precedence: a product GUID is exempt, then a known GUID decides, then a known
// part of the name. A filter whose GUID text already stands in the list adds nothing, even if its
// own name would conflict for another reason.
TEST(CredentialProviders, ConflictRules) {
  struct Case {
    const char* name;
    std::string registry;
    // A vector: a braced list of one Value is an array to GCC but a copy of the element to clang.
    std::vector<Value> conflicts;
  };
  // Differs from ADSELF in letter case alone. The entry is expected to repeat the GUID as
  // enumerated, while the name comes from the list of known GUIDs and not from the registry, where
  // it is "x".
  const std::string lower_adself = "{b80b099c-62ea-43cd-9540-3dd26af3b2b0}";
  const std::string other = "{AAAAAAAA-0000-0000-0000-000000000001}";
  // Name matching ignores letter case and looks for a part of the text, so "My citrix receiver
  // tile" conflicts and is reported in full. A name holding two known parts still gives one entry.
  // Since an unnamed registration takes its key text as name, that text goes through the same name
  // test.
  const std::vector<Case> cases = {
      {"GUID wins over a conflicting name",
       provider(ADSELF, "Citrix Something"),
       {conflict(ADSELF, "ADSelfService Plus Credential Provider", BY_GUID)}},
      {"GUID in other letter case, as enumerated",
       provider(lower_adself, "x"),
       {conflict(lower_adself, "ADSelfService Plus Credential Provider", BY_GUID)}},
      {"provider and filter with the same GUID report once",
       provider(ADSELF, "x") + filter(ADSELF, "x"),
       {conflict(ADSELF, "ADSelfService Plus Credential Provider", BY_GUID)}},
      {"same GUID in other letter case reports twice",
       provider(ADSELF, "x") + filter(lower_adself, "x"),
       {conflict(ADSELF, "ADSelfService Plus Credential Provider", BY_GUID),
        conflict(lower_adself, "ADSelfService Plus Credential Provider", BY_GUID)}},
      {"filter alone", filter(ADSELF, "x"), {conflict(ADSELF, "ADSelfService Plus Credential Provider", BY_GUID)}},
      {"lower-case name inside a longer one",
       provider(other, "My citrix receiver tile"),
       {conflict(other, "My citrix receiver tile", BY_NAME)}},
      {"two conflicting names give one entry",
       provider(other, "Netwrix and Citrix bridge"),
       {conflict(other, "Netwrix and Citrix bridge", BY_NAME)}},
      {"every listed name",
       provider("{A1}", "ANIXIS PPE") + provider("{A2}", "Windows Hello Face"),
       {conflict("{A1}", "ANIXIS PPE", BY_NAME), conflict("{A2}", "Windows Hello Face", BY_NAME)}},
      {"filter-only conflict by name",
       filter(other, "Anixis Password Policy Filter"),
       {conflict(other, "Anixis Password Policy Filter", BY_NAME)}},
      {"filter skipped when the provider already conflicts",
       provider(other, "Citrix") + filter(other, "Netwrix"),
       {conflict(other, "Citrix", BY_NAME)}},
      {"product GUID never conflicts",
       provider(OWN_PROVIDER, "Citrix Windows Hello") + filter(OWN_FILTER, "Netwrix"),
       {}},
      {"unnamed registration is tested by its GUID text",
       provider("Citrix-Helper", std::nullopt),
       {conflict("Citrix-Helper", "Citrix-Helper", BY_NAME)}},
      {"no conflict", provider(PASSWORD, "PasswordProvider") + filter(other, "Harmless"), {}},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry);
    // Converting the vector gives an array even when it is empty, so the cases without conflicts
    // expect the text "[]".
    EXPECT_EQ(machine->analyze_credential_providers()["conflicts"].dump(), Value(c.conflicts).dump()) << c.name;
  }
}

// Providers and filters are walked independently: a fault in one walk empties its list and leaves
// the other intact, and the analysis still returns a result.
TEST(CredentialProviders, WalksStopAtFailuresWithoutFailingTheAnalysis) {
  const std::string both =
      provider(PASSWORD, "PasswordProvider") + provider(OWN_PROVIDER, "Sorrel") + filter(OWN_FILTER, "Sorrel Filter");
  struct Case {
    const char* name;
    std::string registry;
    Value faults;
    std::size_t total, filters, sorrel_found;
  };
  // The text in both holds two providers and one filter, with one product component of each kind.
  // Refusing the providers therefore gives 0, 1 and 1, and refusing the filters gives 2, 0 and 1.
  // The "enumerate" fault covers a key whose listing fails, as opposed to one that cannot be
  // opened.
  const std::vector<Case> cases = {
      {"no filters key", provider(PASSWORD, "P") + provider(OWN_PROVIDER, "S"), Value::array(), 2, 0, 1},
      {"no providers key", filter(OWN_FILTER, "F"), Value::array(), 0, 1, 1},
      {"providers refused", both, Value::array({registry_fault(PROVIDERS_PATH, "open", "access_denied")}), 0, 1, 1},
      {"providers unlistable", both, Value::array({registry_fault(PROVIDERS_PATH, "enumerate", "other")}), 0, 1, 1},
      {"filters refused", both, Value::array({registry_fault(FILTERS_PATH, "open", "access_denied")}), 2, 0, 1},
  };
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    const Value result = machine->analyze_credential_providers();
    EXPECT_EQ(result["total"], c.total) << c.name;
    // The counts are checked against the list sizes too, so a count cannot drift from the entries
    // it describes.
    EXPECT_EQ(result["all_providers"].size(), c.total) << c.name;
    EXPECT_EQ(result["filters"], c.filters) << c.name;
    EXPECT_EQ(result["all_filters"].size(), c.filters) << c.name;
    EXPECT_EQ(result["sorrel_found"], c.sorrel_found) << c.name;
  }
}

// The lookup asks for PASSWORD in each case, so "no such key" registers a different GUID to make
// it miss. A value of the wrong type and a refused key or value end the same way as a missing
// name: the GUID is returned and no error comes out.
TEST(CredentialProviderName, FallsBackToTheGuid) {
  struct Case {
    const char* name;
    std::string registry;
    Value faults;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"default value", provider(PASSWORD, "PasswordProvider"), Value::array(), "PasswordProvider"},
      {"empty default value", provider(PASSWORD, ""), Value::array(), PASSWORD},
      {"no default value", provider(PASSWORD, std::nullopt), Value::array(), PASSWORD},
      {"default value not text", "[" + PROVIDERS_PATH + "\\" + PASSWORD + "]\n@=dword:00000001\n", Value::array(),
       PASSWORD},
      {"no such key", provider(SMARTCARD, "Smartcard"), Value::array(), PASSWORD},
      {"key refused", provider(PASSWORD, "PasswordProvider"),
       Value::array({registry_fault(PROVIDERS_PATH + "\\" + PASSWORD, "open", "access_denied")}), PASSWORD},
      {"default value refused", provider(PASSWORD, "PasswordProvider"),
       Value::array({registry_fault(PROVIDERS_PATH + "\\" + PASSWORD, "read", "access_denied", "")}), PASSWORD},
  };
  // The base is given without the hive name, unlike PROVIDERS_PATH, yet the lookup has to reach
  // the same keys under HKEY_LOCAL_MACHINE.
  const std::string base = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential Providers";
  for (const auto& c : cases) {
    RegistryMachine machine(c.registry, c.faults);
    EXPECT_EQ(machine->get_credential_provider_name(base, PASSWORD), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
