#include "diagnostics/product_paths.h"

#include "platform/paths.h"

namespace sorrel {

std::optional<std::string> product_data_directory(const platform::SystemFacts& facts) {
  const auto program_data = facts.environment_variable("ProgramData");
  if (!program_data) return std::nullopt;
  return platform::join_path(*program_data, "Sorrel Security");
}

std::string program_data_or_default(const platform::SystemFacts& facts) {
  return facts.environment_variable("ProgramData").value_or("C:\\ProgramData");
}

std::string product_data_directory_or_default(const platform::SystemFacts& facts) {
  return platform::join_path(program_data_or_default(facts), "Sorrel Security");
}

}  // namespace sorrel
