#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/diagnostics_collector.h"
#include "platform/host.h"
#include "support/temp_dir.h"

namespace sorrel::testing {

// The product's key and its policy key, as registry faults name them.
inline const std::string HKLM = "HKEY_LOCAL_MACHINE\\";
inline const std::string PRODUCT_PATH = HKLM + "SOFTWARE\\Sorrel Security\\SorrelCredProv";
inline const std::string GPO_PATH = HKLM + "SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv";
// Their headers in the .reg texts of the registry tests.
inline const std::string PRODUCT_KEY = "[" + PRODUCT_PATH + "]\n";
inline const std::string GPO_KEY = "[" + GPO_PATH + "]\n";

// One REG_SZ line of a .reg text.
inline std::string text_value(const std::string& name, const std::string& text) {
  return "\"" + name + "\"=\"" + text + "\"\n";
}

// A registry fault as machine.json spells it; the empty value name is the key's default value.
inline Value registry_fault(const std::string& key, const std::string& operation, const std::string& error,
                            const std::optional<std::string>& value = std::nullopt) {
  Value fault = {{"key", key}, {"operation", operation}, {"error", error}};
  if (value) fault["value"] = *value;
  return fault;
}

// A small simulated computer made of a registry text and its faults, in a folder of its own.
class RegistryMachine {
 public:
  explicit RegistryMachine(const std::string& registry, const Value& faults = Value::array()) {
    std::ofstream(dir_.path() / "registry.reg", std::ios::binary) << "Windows Registry Editor Version 5.00\r\n\r\n"
                                                                  << registry;
    const Value machine = {{"registry_faults", faults}};
    std::ofstream(dir_.path() / "machine.json", std::ios::binary) << machine.dump(2);
    collector_ = std::make_unique<DiagnosticsCollector>(platform::make_simulated_host(dir_.str()), ToolPaths{});
  }

  const DiagnosticsCollector& collector() const { return *collector_; }
  const DiagnosticsCollector* operator->() const { return collector_.get(); }
  std::string dir() const { return dir_.str(); }

 private:
  TempDir dir_;
  std::unique_ptr<DiagnosticsCollector> collector_;
};

// The record of a present registry value, as the listings hold it.
inline Value entry(Value value, std::uint32_t type) { return {{"value", std::move(value)}, {"type", type}}; }

}  // namespace sorrel::testing
