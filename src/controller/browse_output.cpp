/*
 * Lets the user pick the output folder. A cancelled or empty choice leaves the output path as it
 * was.
 */
#include <filesystem>
#include <system_error>

#include "common/utf8_path.h"
#include "controller/collect_controller.h"
#include "diagnostics/product_paths.h"

namespace sorrel {

void CollectController::browse_output() {
  const platform::SystemFacts& facts = *services_.host.facts;
  const std::string product_folder = product_data_directory_or_default(facts);
  std::error_code ignored;
  // With an error_code a failed lookup yields false instead of throwing, so the chooser opens at
  // the fallback folder.
  const bool exists = std::filesystem::is_directory(path_from_utf8(product_folder), ignored);
  const auto chosen = view_->choose_folder(exists ? product_folder : program_data_or_default(facts));
  if (chosen && !chosen->empty()) view_->set_output_path(*chosen);
}

}  // namespace sorrel
