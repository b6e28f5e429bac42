/*
 * Runs whole collections through the controller against a simulated registry and checks the
 * sections, log lines and closing status that come out. RegistryRun does the work in its
 * constructor: it builds the machine from registry text and a list of faults, swaps in the probes
 * and the writer, starts the collection and drains the view until collecting is enabled again. The
 * tests then inspect a finished run, once without faults and once per refused key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/registry_test_machine.h"
#include "support/collection_fakes.h"
#include "support/recording_view.h"

namespace sorrel {
namespace {

using testing::RecordingView;
using testing::registry_fault;
using testing::RegistryMachine;
using testing::TempDir;

const std::string PRODUCT_MACHINE = std::string(SORREL_TEST_MACHINES) + "/registry-product";

// The registry probes for real; the probes that run console tools answer with empty sections, as
// they are not what these runs look at.
class RegistryProbes : public testing::FakeProbes {
 public:
  explicit RegistryProbes(const DiagnosticsCollector& collector) : collector_(collector) {}

 protected:
  // An exception from the real probe is not caught here, so a refused registry key travels on to
  // the controller.
  Value answer(const std::string& section, Probe probe) const override {
    for (const char* registry : {"sorrel_info", "registry_info", "cred_providers", "policy_info", "tls_info"}) {
      if (section == registry) return probe(collector_);
    }
    return Value::object();
  }

 private:
  // A reference, so the collector handed in has to outlive these probes.
  const DiagnosticsCollector& collector_;
};

class DiscardingWriter : public testing::FakeWriter {
 public:
  std::string create_zip(const std::string& dir, const std::string&) const override { return dir + ".zip"; }
};

std::string product_registry_body() {
  std::ifstream file(PRODUCT_MACHINE + "/registry.reg", std::ios::binary);
  std::string header;
  // Reads off the first line and drops it; the rest is returned as it stands, as the stream is
  // binary.
  std::getline(file, header);
  std::stringstream body;
  body << file.rdbuf();
  return body.str();
}

struct RegistryRun {
  // Declared first and so destroyed last: the probes held through the controller refer to what
  // machine.collector() gave.
  RegistryMachine machine;
  TempDir output;
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<SorrelSupportToolController> controller;

  explicit RegistryRun(const Value& faults) : machine(product_registry_body(), faults) {
    view->options.output_path = output.str();
    view->options.collect_sorrel_logs = false;
    view->options.export_app_logs = false;
    view->options.export_sec_logs = false;
    ControllerServices services = make_services(machine->host(), ToolPaths{});
    services.probes = std::make_shared<RegistryProbes>(machine.collector());
    services.writer = std::make_shared<DiscardingWriter>();
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
    controller->collect().start_collection();
    // EXPECT, because GoogleTest's fatal assertions cannot be used in a constructor; a run that
    // does not finish is reported and the test body still runs.
    EXPECT_TRUE(view->drain_until_collect_enabled());
  }
};

TEST(RegistryCollectionRun, FillsTheRegistrySectionsWithoutTheSecret) {
  RegistryRun run(Value::array());
  const Value data = run.controller->collected_data().snapshot();
  EXPECT_EQ(data["sorrel_info"].dump(), R"({"installed":true,"version":"4.2.1","host":"api-gpo.sorrel.example"})");
  EXPECT_EQ(data["registry_info"].size(), 3U);
  EXPECT_EQ(data["cred_providers"]["sorrel_found"], 3U);
  EXPECT_EQ(data["cred_providers"]["conflicts"].size(), 2U);
  EXPECT_EQ(data["policy_info"].size(), 6U);
  EXPECT_EQ(data["tls_info"]["TLS 1.2"]["status"], "Enabled");
  // Searches the whole snapshot as text, so the secret is found in whichever section it turns up.
  EXPECT_EQ(data.dump().find("shared-secret"), std::string::npos);

  const auto& lines = run.view->lines;
  EXPECT_EQ(lines.at(1), "Sorrel Version: 4.2.1");
  EXPECT_EQ(lines.at(6), "Registry keys collected: 3 values");
  EXPECT_EQ(lines.at(7), "Credential providers: 4 found");
  EXPECT_EQ(run.view->statuses.back().text, "Complete!");
}

TEST(RegistryCollectionRun, RefusedKeysThatPassThroughEndTheRunWithTheirError) {
  struct Case {
    const char* name;
    std::string refused_key;
    // Sections in the snapshot when the error ends the run: none for the product key, ten for the
    // TLS key, which is met later.
    std::size_t sections_kept;
  };
  const std::vector<Case> cases = {
      {"product key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv", 0},
      {"TLS client key",
       "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\SecurityProviders\\SCHANNEL\\Protocols\\TLS "
       "1.2\\Client",
       10},
  };
  for (const auto& c : cases) {
    RegistryRun run(Value::array({registry_fault(c.refused_key, "open", "access_denied")}));
    ASSERT_FALSE(run.view->lines.empty()) << c.name;
    const std::string& last = run.view->lines.back();
    // "ERROR: " is 7 characters long; what follows must not be empty and must return in the status
    // line.
    EXPECT_TRUE(last.starts_with("ERROR: ") && last.size() > 7) << c.name << ": " << last;
    EXPECT_EQ(run.view->statuses.back().text, "Error: " + last.substr(7)) << c.name;
    EXPECT_EQ(run.controller->collected_data().snapshot().size(), c.sections_kept) << c.name;
    EXPECT_TRUE(run.view->collect_enabled) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
