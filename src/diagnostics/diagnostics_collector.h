#pragma once

#include <optional>
#include <string>
#include <utility>

#include "common/clock.h"
#include "diagnostics/diagnostics_collector_interface.h"
#include "diagnostics/tool_paths.h"
#include "platform/host.h"

namespace sorrel {

inline constexpr const char* LOCAL_REG = "SOFTWARE\\Sorrel Security\\SorrelCredProv";
inline constexpr const char* GPO_REG = "SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv";
inline constexpr const char* CRED_PROV =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential Providers";
inline constexpr const char* CRED_FILTER =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential Provider Filters";

// Every read of system and product state. Holds only its key paths and the host handle, so its
// probes run on any thread, also at the same time. Probes catch their own failures and return
// records with fixed texts.
class DiagnosticsCollector : public DiagnosticsCollectorInterface {
 public:
  DiagnosticsCollector(platform::Host host, ToolPaths tools, std::string local_reg = LOCAL_REG,
                       std::string gpo_reg = GPO_REG, std::string cred_prov = CRED_PROV,
                       std::string cred_filter = CRED_FILTER);

  const platform::Host& host() const { return host_; }
  const ToolPaths& tools() const { return tools_; }

  static std::string get_reg_type_name(std::int64_t reg_type);

  Value run_probe(const std::string&, Probe probe) const override { return probe(*this); }

  // --- product configuration (product_probes.cpp; _validate_host in ping_exchange.cpp) ---
  // The API host's data (group policy first, then local), or null.
  Value _resolve_host() const;
  // The host unchanged when it is a safe host name, else null.
  static Value _validate_host(const Value& host);
  Value get_sorrel_info() const;
  std::string get_debug_status() const;
  std::string get_last_logon_provider() const;
  std::string check_gpo_status() const;
  std::string check_last_logon_was_sorrel() const;

  // --- registry listings (registry_listings.cpp) ---
  Value get_registry_info() const;
  Value get_gpo_registry_info() const;
  Value get_offline_registry_info() const;

  // --- policies and TLS (policy_probes.cpp, tls_probe.cpp) ---
  Value get_policy_info() const;
  Value get_uac_status(const Value& policy) const;
  Value get_tls_info() const;

  // --- credential providers (credential_providers.cpp) ---
  Value analyze_credential_providers() const;
  std::string get_credential_provider_name(const std::string& base_path, const std::string& guid) const;

  // --- system, time and security (system_probes.cpp, time_probes.cpp) ---
  Value get_system_info() const;
  std::string get_time_source() const;
  Value get_time_sync_info() const;
  Value get_security_info() const;
  // The local clock that the API host's time is compared with; tests pin it. Set before probing.
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // --- network, proxy and connectivity (network_probes.cpp, proxy_probes.cpp, connectivity_probe.cpp) ---
  Value get_network_info() const;
  Value get_proxy_info() const;
  std::optional<std::string> _get_console_user_sid() const;
  std::optional<std::string> _get_winhttp_proxy() const;
  Value check_sorrel_connectivity() const;

  // --- Bluetooth (bluetooth_probe.cpp) ---
  Value get_bluetooth_info() const;

 private:
  platform::Host host_;
  ToolPaths tools_;
  std::string local_reg_;
  std::string gpo_reg_;
  std::string cred_prov_;
  std::string cred_filter_;
  Clock clock_ = system_clock();
};

}  // namespace sorrel
