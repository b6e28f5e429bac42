#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace sorrel::platform {

// Registry names compare without regard to letter case, as on Windows.
std::string fold_registry_name(std::string_view name);

// One key: its values and subkeys in the order of their first appearance, each kept with the
// letter case it first appeared in. Names are also indexed by their folded form, so a key with
// tens of thousands of values loads in linear time. Grow `values` and `subkeys` only through the
// members below, which keep the indexes. A deep tree is torn down without recursion.
struct RegistryNode {
  RegistryNode() = default;
  explicit RegistryNode(std::string node_name) : name(std::move(node_name)) {}
  ~RegistryNode();
  RegistryNode(const RegistryNode&) = delete;
  RegistryNode& operator=(const RegistryNode&) = delete;
  RegistryNode(RegistryNode&&) = default;
  RegistryNode& operator=(RegistryNode&&) = delete;

  std::string name;
  std::vector<RegistryValue> values;
  std::vector<std::unique_ptr<RegistryNode>> subkeys;

  RegistryNode* find_subkey(std::string_view subkey_name) const;
  RegistryNode& subkey(std::string_view subkey_name);  // created when missing
  const RegistryValue* find_value(std::string_view value_name) const;
  // Sets the data of an existing value (its first name kept) or appends a new one.
  void set_value(RegistryValue value);

 private:
  std::unordered_map<std::string, std::size_t> value_index_;
  std::unordered_map<std::string, std::size_t> subkey_index_;
};

// The two roots the tool reads.
struct RegistryTree {
  RegistryNode local_machine{"HKEY_LOCAL_MACHINE"};
  RegistryNode users{"HKEY_USERS"};

  RegistryNode& root(RegistryRoot which) { return which == RegistryRoot::users ? users : local_machine; }
  const RegistryNode& root(RegistryRoot which) const { return which == RegistryRoot::users ? users : local_machine; }
};

// "a\\b\\c" split at backslashes; empty parts are dropped.
std::vector<std::string> split_registry_path(std::string_view path);

}  // namespace sorrel::platform
