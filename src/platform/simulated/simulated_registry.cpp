/*
 * Serves registry reads and DWORD writes from a tree held in memory, throwing errors in Windows
 * wording where a fault is configured. SimulatedRegistry::open picks a root node, then open_below
 * walks down from it and hands out a SimulatedKey that refers into the shared tree. Keys take the
 * registry's one mutex, shared to read and exclusive to write; check_fault needs no lock because
 * the fault list stays as constructed.
 */
#include "platform/simulated/simulated_registry.h"

#include <mutex>

#include "common/text.h"

namespace sorrel::platform {
namespace {

RegistryError fault_error(bool access_denied) {
  if (access_denied) return RegistryError(RegistryErrorKind::access_denied, "[WinError 5] Access is denied");
  return RegistryError(RegistryErrorKind::other, "[WinError 1009] The configuration registry database is corrupt");
}

std::string join_key_path(const std::string& base, const std::string& name) { return base + "\\" + name; }

// Refers straight into the tree; registry_ keeps that tree alive for as long as the key exists.
class SimulatedKey : public RegistryKey {
 public:
  SimulatedKey(std::shared_ptr<const SimulatedRegistry> registry, const RegistryNode& node, std::string path,
               RegistryAccess access)
      : registry_(std::move(registry)), node_(node), path_(std::move(path)), access_(access) {}

  std::unique_ptr<RegistryKey> open_subkey(const std::string& name) const override {
    // A subkey gets read access even when this key was opened for set_value, so set_dword on it is
    // refused.
    return registry_->open_below(node_, path_, name, RegistryAccess::read);
  }

  RegistryValue query_value(const std::string& name) const override {
    // Tested before the lookup, so a fault on a value the key lacks is thrown in place of
    // not-found.
    registry_->check_fault(path_, RegistryOperation::read, &name);
    std::shared_lock lock(registry_->mutex());
    const RegistryValue* value = node_.find_value(name);
    if (!value) throw registry_not_found();
    return *value;
  }

  // The index is resolved first because a fault may name a single value; past the end the result
  // is nullopt and no fault is tested.
  std::optional<RegistryValue> enum_value(std::uint32_t index) const override {
    std::optional<RegistryValue> value;
    {
      std::shared_lock lock(registry_->mutex());
      if (index >= node_.values.size()) return std::nullopt;
      value = node_.values[index];
    }
    registry_->check_fault(path_, RegistryOperation::enumerate, &value->name);
    return value;
  }

  std::optional<std::string> enum_subkey(std::uint32_t index) const override {
    // No value name is passed, so only faults set for the whole key match.
    registry_->check_fault(path_, RegistryOperation::enumerate, nullptr);
    std::shared_lock lock(registry_->mutex());
    if (index >= node_.subkeys.size()) return std::nullopt;
    return node_.subkeys[index]->name;
  }

  std::uint32_t subkey_count() const override {
    registry_->check_fault(path_, RegistryOperation::enumerate, nullptr);
    std::shared_lock lock(registry_->mutex());
    return static_cast<std::uint32_t>(node_.subkeys.size());
  }

  void set_dword(const std::string& name, std::uint32_t value) const override {
    if (access_ != RegistryAccess::set_value) throw fault_error(true);
    registry_->check_fault(path_, RegistryOperation::write, &name);
    RegistryValue entry;
    entry.name = name;
    entry.type = 4;
    // Low byte first, as a REG_DWORD is stored: 258 (0x102) becomes 02 01 00 00.
    entry.data = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                  static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    std::unique_lock lock(registry_->mutex());
    // The tree is shared by every key; only values change after loading, never the key structure.
    const_cast<RegistryNode&>(node_).set_value(std::move(entry));
  }

 private:
  std::shared_ptr<const SimulatedRegistry> registry_;
  const RegistryNode& node_;
  std::string path_;
  RegistryAccess access_;
};

}  // namespace

RegistryError registry_not_found() {
  return RegistryError(RegistryErrorKind::not_found, "[WinError 2] The system cannot find the file specified");
}

SimulatedRegistry::SimulatedRegistry(RegistryTree tree, std::vector<RegistryFault> faults)
    : tree_(std::move(tree)), faults_(std::move(faults)) {}

void SimulatedRegistry::check_fault(const std::string& key_path, RegistryOperation operation,
                                    const std::string* value_name) const {
  for (const auto& fault : faults_) {
    if (fault.operation != operation) continue;
    if (!iequals_ascii(trim(fault.key), key_path)) continue;
    // A fault without a value covers the whole key; one with a value needs the caller to name that
    // value, ASCII case ignored.
    if (fault.value && (!value_name || !iequals_ascii(*fault.value, *value_name))) continue;
    throw fault_error(fault.access_denied);
  }
}

std::unique_ptr<RegistryKey> SimulatedRegistry::open_below(const RegistryNode& node, const std::string& node_path,
                                                           const std::string& relative, RegistryAccess access) const {
  const RegistryNode* current = &node;
  std::string path = node_path;
  {
    std::shared_lock lock(mutex_);
    for (const auto& part : split_registry_path(relative)) {
      current = current ? current->find_subkey(part) : nullptr;
      // After a missing part the walk goes on with the names as requested, so the fault test sees
      // the full path: below root R, with A present and B absent, the path is R\A\B and current is
      // null.
      path = join_key_path(path, current ? current->name : part);
    }
  }
  // A fault may describe a key that the file does not hold; it wins over not-found.
  check_fault(path, RegistryOperation::open, nullptr);
  if (!current) throw registry_not_found();
  // shared_from_this requires that a shared_ptr owns the registry; otherwise it throws
  // std::bad_weak_ptr.
  return std::make_unique<SimulatedKey>(shared_from_this(), *current, path, access);
}

std::unique_ptr<RegistryKey> SimulatedRegistry::open(RegistryRoot root, const std::string& path,
                                                     RegistryAccess access) const {
  // The root's own name begins the path, so a fault's key must begin with it too.
  const RegistryNode& node = tree_.root(root);
  return open_below(node, node.name, path, access);
}

}  // namespace sorrel::platform
