/*
 * Drives the simulated registry of a TempMachine through the Host built from it. The fixture
 * writes a .reg text; the tests then build a Host, open keys through it and read, write and
 * enumerate values. Expected failures go through error_kind, which turns a thrown RegistryError
 * into a kind to compare. The fault tests write a machine.json with registry_faults before they
 * call host(), so the Host they use knows the faults. What is written through one Host stays with
 * that Host, and the next one starts again from the file.
 */
#include <gtest/gtest.h>

#include <thread>

#include "diagnostics/registry_values.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

using testing::TempMachine;

// The path without its root, as open() takes it; the .reg text and the fault entries spell the
// same key with HKEY_LOCAL_MACHINE in front.
const char* kProductKey = "SOFTWARE\\Sorrel Security\\SorrelCredProv";

class SimulatedRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order of the values counts: the tests expect Host at index 0 and Debug at index 1.
    // SOFTWARE and SOFTWARE\Sorrel Security have no section of their own, so they exist only as
    // parents of the listed keys.
    machine_.registry(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv]\r\n"
        "\"Host\"=\"api.example\"\r\n"
        "\"Debug\"=dword:00000000\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv\\offline]\r\n"
        "@=\"default\"\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv\\offline\\cache]\r\n"
        "[HKEY_USERS\\S-1-5-21-1\\Software]\r\n"
        "\"X\"=dword:00000002\r\n");
  }
  TempMachine machine_;
};

// Runs the operation and returns the kind of the RegistryError it throws. An exception of another
// type is not caught here and fails the test in gtest.
RegistryErrorKind error_kind(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RegistryError& error) {
    return error.kind();
  }
  // The returned kind alone would not do: a case that expects other would pass although nothing
  // was thrown.
  ADD_FAILURE() << "no RegistryError";
  return RegistryErrorKind::other;
}

TEST_F(SimulatedRegistryTest, OpensReadsAndEnumeratesWithoutRegardToCase) {
  const Host host = machine_.host();
  const auto key = host.registry->open(RegistryRoot::local_machine, "software\\SORREL SECURITY\\sorrelcredprov");
  EXPECT_EQ(read_reg_value(*key, "HOST"), "api.example");
  // A missing value reads as null through read_reg_value, while query_value on the key throws
  // not_found for it.
  EXPECT_EQ(read_reg_value(*key, "Missing"), nullptr);
  EXPECT_EQ(key->enum_value(0)->name, "Host");
  EXPECT_EQ(key->enum_value(1)->name, "Debug");
  // An index past the end gives an empty result, not an error; loops over enum_value rely on this
  // to stop.
  EXPECT_FALSE(key->enum_value(2));
  // Only direct children count, so offline\cache adds nothing here.
  EXPECT_EQ(key->subkey_count(), 1u);
  EXPECT_EQ(*key->enum_subkey(0), "offline");
  EXPECT_FALSE(key->enum_subkey(1));

  const auto offline = key->open_subkey("offline");
  EXPECT_EQ(read_reg_value(*offline, ""), "default");
  EXPECT_EQ(key->open_subkey("OFFLINE\\Cache")->subkey_count(), 0u);
  const auto user = host.registry->open(RegistryRoot::users, "S-1-5-21-1\\Software");
  EXPECT_EQ(read_reg_value(*user, "X"), 2u);
  // The one child of the root is SOFTWARE, made from the section paths; the HKEY_USERS section
  // belongs to another root.
  EXPECT_EQ(host.registry->open(RegistryRoot::local_machine, "")->subkey_count(), 1u);
}

TEST_F(SimulatedRegistryTest, MissingKeysAndValuesAreNotFound) {
  const Host host = machine_.host();
  EXPECT_EQ(error_kind([&] { host.registry->open(RegistryRoot::local_machine, "SOFTWARE\\Nope"); }),
            RegistryErrorKind::not_found);
  // This path exists under local_machine, so the failure shows that the roots are kept apart.
  EXPECT_EQ(error_kind([&] { host.registry->open(RegistryRoot::users, kProductKey); }), RegistryErrorKind::not_found);
  const auto key = host.registry->open(RegistryRoot::local_machine, kProductKey);
  EXPECT_EQ(error_kind([&] { key->query_value("Nope"); }), RegistryErrorKind::not_found);
  EXPECT_EQ(error_kind([&] { key->open_subkey("nope"); }), RegistryErrorKind::not_found);
}

TEST_F(SimulatedRegistryTest, WritesLastForTheHostAndNeverTouchTheFile) {
  const auto file_before = std::filesystem::last_write_time(machine_.folder() / "registry.reg");
  {
    // The block ends this host before the fresh one is built, which leaves the file as the only
    // source of the later values.
    const Host host = machine_.host();
    const auto key = host.registry->open(RegistryRoot::local_machine, kProductKey, RegistryAccess::set_value);
    // The lower-case name hits the existing Debug value and adds no entry, which is why NewValue
    // lands at index 2.
    key->set_dword("debug", 2);
    key->set_dword("NewValue", 0xFFFFFFFFu);
    // A key opened earlier or later sees the change; the name keeps its first case.
    const auto reader = host.registry->open(RegistryRoot::local_machine, kProductKey);
    EXPECT_EQ(read_reg_value(*reader, "Debug"), 2u);
    EXPECT_EQ(reader->enum_value(1)->name, "Debug");
    EXPECT_EQ(reader->enum_value(2)->name, "NewValue");
    EXPECT_EQ(read_reg_value(*reader, "NewValue"), 4294967295u);
    // Setting values needs a key opened for it.
    EXPECT_EQ(error_kind([&] { reader->set_dword("Debug", 1); }), RegistryErrorKind::access_denied);
  }
  const Host fresh = machine_.host();
  // Back to the file's dword 0, although the first host last held 2.
  EXPECT_EQ(read_reg_value(*fresh.registry->open(RegistryRoot::local_machine, kProductKey), "Debug"), 0u);
  EXPECT_EQ(std::filesystem::last_write_time(machine_.folder() / "registry.reg"), file_before);
}

TEST_F(SimulatedRegistryTest, ConcurrentReadersAndWritersAgree) {
  // One host is shared by four threads. Each writes a value name of its own, so it must read back
  // exactly the number it just wrote, whatever the others do.
  const Host host = machine_.host();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&host, t] {
      for (std::uint32_t i = 0; i < 200; ++i) {
        const auto key = host.registry->open(RegistryRoot::local_machine, kProductKey, RegistryAccess::set_value);
        key->set_dword("Writer" + std::to_string(t), i);
        // Walks the values while other threads may be adding theirs.
        for (std::uint32_t index = 0; key->enum_value(index); ++index) {
        }
        EXPECT_EQ(read_reg_value(*key, "Writer" + std::to_string(t)), i);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  const auto key = host.registry->open(RegistryRoot::local_machine, kProductKey);
  // Two values from the file and four writers fill indexes 0 to 5. Which writer came first depends
  // on scheduling, so only the prefix is checked.
  EXPECT_EQ(key->enum_value(5)->name.rfind("Writer", 0), 0u);
  EXPECT_FALSE(key->enum_value(6));
}

// The fault text leaves out the key, which the test puts in front of it; the operation is the call
// that must run into the fault.
struct FaultCase {
  const char* fault;  // one registry_faults entry
  std::function<void(const Host&)> operation;
  RegistryErrorKind kind;
};

std::unique_ptr<RegistryKey> product_key(const Host& host, RegistryAccess access = RegistryAccess::read) {
  return host.registry->open(RegistryRoot::local_machine, kProductKey, access);
}

TEST_F(SimulatedRegistryTest, FaultsFailTheirOperationWithTheirKind) {
  // In a raw string the doubled backslashes reach the JSON parser, which turns each pair into one.
  const std::string key = R"("key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv")";
  // The lower-case "debug" must hit the value Debug, and an enumerate fault covers enum_subkey,
  // subkey_count and enum_value alike.
  const std::vector<FaultCase> cases{
      {R"("operation": "open", "error": "access_denied")", [](const Host& h) { product_key(h); },
       RegistryErrorKind::access_denied},
      {R"("operation": "open", "error": "other")", [](const Host& h) { product_key(h); }, RegistryErrorKind::other},
      {R"("operation": "read", "error": "access_denied")", [](const Host& h) { product_key(h)->query_value("Host"); },
       RegistryErrorKind::access_denied},
      {R"("operation": "read", "value": "debug", "error": "other")",
       [](const Host& h) { product_key(h)->query_value("Debug"); }, RegistryErrorKind::other},
      {R"("operation": "write", "error": "access_denied")",
       [](const Host& h) { product_key(h, RegistryAccess::set_value)->set_dword("Debug", 1); },
       RegistryErrorKind::access_denied},
      {R"("operation": "enumerate", "error": "other")", [](const Host& h) { product_key(h)->enum_subkey(0); },
       RegistryErrorKind::other},
      {R"("operation": "enumerate", "error": "other")", [](const Host& h) { product_key(h)->subkey_count(); },
       RegistryErrorKind::other},
      {R"("operation": "enumerate", "value": "Debug", "error": "access_denied")",
       [](const Host& h) { product_key(h)->enum_value(1); }, RegistryErrorKind::access_denied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Replaces machine.json for each case, so just one fault is in force; the host must be built
    // after this.
    machine_.machine_json(std::string(R"({"registry_faults": [{)") + key + ", " + c.fault + "}]}");
    const Host host = machine_.host();
    EXPECT_EQ(error_kind([&] { c.operation(host); }), c.kind);
  }
}

TEST_F(SimulatedRegistryTest, FaultsLeaveOtherKeysAndValuesAlone) {
  machine_.machine_json(R"({"registry_faults": [
      {"key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv", "value": "Debug", "operation": "read", "error": "other"},
      {"key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv", "value": "Debug", "operation": "enumerate", "error": "other"},
      {"key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv\\offline", "operation": "open", "error": "access_denied"},
      {"key": "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Absent", "operation": "open", "error": "access_denied"}]})");
  const Host host = machine_.host();
  const auto key = product_key(host);
  EXPECT_EQ(read_reg_value(*key, "Host"), "api.example");
  // The enumerate fault names Debug, at index 1, so index 0 and the subkey count still answer.
  EXPECT_EQ(key->enum_value(0)->name, "Host");
  EXPECT_EQ(key->subkey_count(), 1u);
  // The parent still counts offline; only opening it fails, by a relative path in another case as
  // well as by the full path.
  EXPECT_EQ(error_kind([&] { key->open_subkey("Offline"); }), RegistryErrorKind::access_denied);
  EXPECT_EQ(error_kind([&] {
              host.registry->open(RegistryRoot::local_machine, "SOFTWARE\\Sorrel Security\\SorrelCredProv\\offline");
            }),
            RegistryErrorKind::access_denied);
  // A fault on a key that the file lacks still wins over not-found.
  EXPECT_EQ(error_kind([&] { host.registry->open(RegistryRoot::local_machine, "SOFTWARE\\Policies\\Absent"); }),
            RegistryErrorKind::access_denied);
}

}  // namespace
}  // namespace sorrel::platform
