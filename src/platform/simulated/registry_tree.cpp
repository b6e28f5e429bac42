/*
 * Stores keys and values in vectors that keep their order, with hash maps from the folded name to
 * the position in the vector. Lookups and insertions both go through the folded name, so names
 * differing only in ASCII letter case meet in one entry. The stored positions hold only as long as
 * entries are appended and not removed or reordered.
 */
#include "platform/simulated/registry_tree.h"

#include "common/text.h"

namespace sorrel::platform {

std::string fold_registry_name(std::string_view name) { return to_lower_ascii(name); }

RegistryNode::~RegistryNode() {
  // Children are moved onto a work list and emptied there, so the stack stays flat however deep
  // the tree is.
  std::vector<std::unique_ptr<RegistryNode>> pending = std::move(subkeys);
  while (!pending.empty()) {
    std::unique_ptr<RegistryNode> node = std::move(pending.back());
    pending.pop_back();
    // Once its children are moved out, `node` is destroyed at the end of the pass with nothing
    // below it.
    for (auto& child : node->subkeys) pending.push_back(std::move(child));
    node->subkeys.clear();
  }
}

RegistryNode* RegistryNode::find_subkey(std::string_view subkey_name) const {
  const auto found = subkey_index_.find(fold_registry_name(subkey_name));
  return found == subkey_index_.end() ? nullptr : subkeys[found->second].get();
}

RegistryNode& RegistryNode::subkey(std::string_view subkey_name) {
  // The current size is the position the new subkey will take, so it must be read before the
  // push_back.
  const auto [slot, added] = subkey_index_.try_emplace(fold_registry_name(subkey_name), subkeys.size());
  if (!added) return *subkeys[slot->second];
  subkeys.push_back(std::make_unique<RegistryNode>(std::string(subkey_name)));
  return *subkeys.back();
}

const RegistryValue* RegistryNode::find_value(std::string_view value_name) const {
  const auto found = value_index_.find(fold_registry_name(value_name));
  // Points into `values`, so appending another value to this key may invalidate it.
  return found == value_index_.end() ? nullptr : &values[found->second];
}

void RegistryNode::set_value(RegistryValue value) {
  const auto [slot, added] = value_index_.try_emplace(fold_registry_name(value.name), values.size());
  if (!added) {
    RegistryValue& existing = values[slot->second];
    existing.type = value.type;
    existing.data = std::move(value.data);
    return;
  }
  values.push_back(std::move(value));
}

std::vector<std::string> split_registry_path(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace sorrel::platform
