#include "platform/simulated/registry_tree.h"

#include "common/text.h"

namespace sorrel::platform {

std::string fold_registry_name(std::string_view name) { return to_lower_ascii(name); }

RegistryNode* RegistryNode::find_subkey(std::string_view subkey_name) const {
  for (const auto& child : subkeys) {
    if (iequals_ascii(child->name, subkey_name)) return child.get();
  }
  return nullptr;
}

RegistryNode& RegistryNode::subkey(std::string_view subkey_name) {
  if (RegistryNode* existing = find_subkey(subkey_name)) return *existing;
  subkeys.push_back(std::make_unique<RegistryNode>());
  subkeys.back()->name = std::string(subkey_name);
  return *subkeys.back();
}

const RegistryValue* RegistryNode::find_value(std::string_view value_name) const {
  for (const auto& value : values) {
    if (iequals_ascii(value.name, value_name)) return &value;
  }
  return nullptr;
}

void RegistryNode::set_value(RegistryValue value) {
  for (auto& existing : values) {
    if (iequals_ascii(existing.name, value.name)) {
      existing.type = value.type;
      existing.data = std::move(value.data);
      return;
    }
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
