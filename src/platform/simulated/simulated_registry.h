#pragma once

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/simulated/machine_file.h"
#include "platform/simulated/registry_tree.h"

namespace sorrel::platform {

// The registry of a simulated computer: a tree read from registry.reg, the machine's faults, and
// writes that last as long as this object (the file is never rewritten). Safe for several threads.
class SimulatedRegistry : public Registry, public std::enable_shared_from_this<SimulatedRegistry> {
 public:
  SimulatedRegistry(RegistryTree tree, std::vector<RegistryFault> faults);

  std::unique_ptr<RegistryKey> open(RegistryRoot root, const std::string& path,
                                    RegistryAccess access = RegistryAccess::read) const override;

  // Throws the RegistryError of a fault configured for this operation, if any.
  void check_fault(const std::string& key_path, RegistryOperation operation, const std::string* value_name) const;

  // Opens `parts` below `node` (the path that names it is `node_path`).
  std::unique_ptr<RegistryKey> open_below(const RegistryNode& node, const std::string& node_path,
                                          const std::string& relative, RegistryAccess access) const;

  std::shared_mutex& mutex() const { return mutex_; }

 private:
  RegistryTree tree_;
  std::vector<RegistryFault> faults_;
  mutable std::shared_mutex mutex_;
};

// The Windows texts of the failures, for messages that read like the real ones.
RegistryError registry_not_found();

}  // namespace sorrel::platform
