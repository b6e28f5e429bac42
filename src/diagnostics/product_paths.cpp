/*
 * Builds the product's folder and log paths from the ProgramData variable; the functions differ in
 * what an unset variable gives: nothing, a fixed default folder or a relative path.
 */
#include "diagnostics/product_paths.h"

#include "platform/paths.h"

namespace sorrel {
namespace {

constexpr const char* DEFAULT_PROGRAM_DATA = "C:\\ProgramData";
constexpr const char* PRODUCT_FOLDER = "Sorrel Security";

}  // namespace

std::optional<std::string> product_data_directory(const platform::SystemFacts& facts) {
  const auto program_data = facts.environment_variable("ProgramData");
  if (!program_data) return std::nullopt;
  return platform::join_path(*program_data, PRODUCT_FOLDER);
}

std::string program_data_or_default(const platform::SystemFacts& facts) {
  return facts.environment_variable("ProgramData").value_or(DEFAULT_PROGRAM_DATA);
}

std::string product_data_directory_or_default(const platform::SystemFacts& facts) {
  // The fixed folder is used only when the variable is unset; a value on another drive, such as
  // D:, is kept.
  if (auto directory = product_data_directory(facts)) return *directory;
  return platform::join_path(DEFAULT_PROGRAM_DATA, PRODUCT_FOLDER, '\\');
}

std::string current_product_log_path(const platform::SystemFacts& facts) {
  return platform::join_path(product_data_directory(facts).value_or(PRODUCT_FOLDER), "sorrel.log");
}

}  // namespace sorrel
