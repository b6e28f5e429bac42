#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel::testing {
namespace {

const std::string PRODUCT = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv]";
const std::string OFFLINE = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv\\offline]";
const std::string POLICY = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv]";

// Where a secret sits: the key's header line, the value's name in some letter case, and its data.
struct Planted {
  std::string key;
  std::string name;
  std::string data;
};

struct SecretCase {
  std::string label;
  std::vector<Planted> planted;
};
SORREL_PRINT_CASE_AS(SecretCase, c.label)

// The demo computer's registry without its own secret, with `planted` added under their keys.
std::string registry_with(const std::string& registry, const std::vector<Planted>& planted) {
  std::string text;
  std::istringstream lines(registry);
  for (std::string line; std::getline(lines, line);) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (bare.rfind("\"SKey\"=", 0) == 0) continue;
    text += line + "\n";
    for (const Planted& secret : planted) {
      if (bare == secret.key) text += "\"" + secret.name + "\"=\"" + secret.data + "\"\n";
    }
  }
  return text;
}

class SecretsTest : public ::testing::TestWithParam<SecretCase> {};

// The secret's data never reaches the archive, the lines the collector prints, nor the listings
// that the Summary draws, whatever the letter case of its name and whichever key holds it.
TEST_P(SecretsTest, NeverLeavesTheRegistry) {
  TempDir dir;
  const auto machine = copy_demo_machine(dir);
  const std::string registry = registry_with(read_file_bytes(machine / "registry.reg"), GetParam().planted);
  write_file_bytes(machine / "registry.reg", registry);
  const auto output = dir.path() / "out";
  std::filesystem::create_directories(output);

  const CollectOutcome outcome = run_collect({"--machine", machine.string(), "--output", output.string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
  const auto archives = entries_of(output, ".zip");
  ASSERT_EQ(archives.size(), 1U) << outcome.out;
  const auto unpacked = dir.path() / "unpacked";
  ASSERT_TRUE(unpack(archives.front(), unpacked));
  const auto files = files_under(unpacked);
  ASSERT_FALSE(files.empty());

  ProbeMachine probes("report-full", Value::array(), Value::object(), registry);
  const DiagnosticsCollector collector = probes.collector();
  const std::string listings = collector.get_registry_info().dump() + collector.get_gpo_registry_info().dump() +
                               collector.get_offline_registry_info().dump();

  for (const Planted& secret : GetParam().planted) {
    EXPECT_EQ(outcome.out.find(secret.data), std::string::npos) << secret.name;
    EXPECT_EQ(listings.find(secret.data), std::string::npos) << secret.name;
    for (const auto& [path, bytes] : files) EXPECT_EQ(bytes.find(secret.data), std::string::npos) << path;
  }
  // The other values around the secrets are still reported.
  EXPECT_NE(listings.find("OfflineAvailable"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keys, SecretsTest,
                         ::testing::Values(SecretCase{"AsWrittenInEveryKey",
                                                      {{PRODUCT, "SKey", "Pq7sLocalSecretAsWritten"},
                                                       {POLICY, "SKey", "Pq7sPolicySecretAsWritten"},
                                                       {OFFLINE, "SKey", "Pq7sOfflineSecretAsWritten"}}},
                                           SecretCase{"OtherLetterCases",
                                                      {{PRODUCT, "skey", "Pq7sLocalSecretLower"},
                                                       {POLICY, "SKEY", "Pq7sPolicySecretUpper"},
                                                       {OFFLINE, "sKeY", "Pq7sOfflineSecretMixed"}}}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace sorrel::testing
