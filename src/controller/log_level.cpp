#include "controller/log_level.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "common/utf8_path.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/registry_values.h"
#include "platform/local_time.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using platform::RegistryError;
using platform::RegistryErrorKind;

struct LevelShown {
  std::string label;
  std::string choice;
};

// The level word for the data of `Debug`: only the numbers 0, 1 and 2 name a level.
std::string level_word_for_data(const Value& data) {
  if (!data.is_number_integer()) return "info";
  const auto number = data.get<std::int64_t>();
  if (number < 0 || number >= static_cast<std::int64_t>(LOGLEVEL_DISPLAY_MAP.size())) return "info";
  return std::string(LOGLEVEL_DISPLAY_MAP[static_cast<std::size_t>(number)].second);
}

LevelShown read_level(const platform::Registry& registry) {
  std::unique_ptr<platform::RegistryKey> key;
  try {
    key = registry.open(platform::RegistryRoot::local_machine, LOCAL_REG);
  } catch (const RegistryError& error) {
    if (error.kind() == RegistryErrorKind::not_found) return {"Info (default)", "Info"};
    return {"Unknown", "Info"};
  }
  std::string word;
  try {
    word = level_word_for_data(read_reg_value(*key, "Debug"));
  } catch (const RegistryError&) {
    return {"Unknown", "Info"};
  }
  std::string label = word;
  label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
  return {label, loglevel_button_for_word(word)};
}

std::uint32_t level_number_for_word(std::string_view word) {
  for (std::size_t i = 0; i < LOGLEVEL_DISPLAY_MAP.size(); ++i) {
    if (LOGLEVEL_DISPLAY_MAP[i].second == word) return static_cast<std::uint32_t>(i);
  }
  return 0;
}

// std::filesystem::rename replaces an existing target; the set-aside log must never overwrite one.
void rename_without_replacing(const fs::path& from, const fs::path& to) {
  std::error_code ignored;
  if (fs::exists(fs::symlink_status(to, ignored))) {
    throw fs::filesystem_error("cannot rename", from, to, std::make_error_code(std::errc::file_exists));
  }
  fs::rename(from, to);
}

void create_empty_file(const fs::path& path) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    const int reason = errno != 0 ? errno : EIO;
    throw fs::filesystem_error("cannot create", path, std::error_code(reason, std::generic_category()));
  }
}

}  // namespace

std::optional<std::string> current_loglevel_word(const platform::Registry& registry) {
  try {
    const auto key = registry.open(platform::RegistryRoot::local_machine, LOCAL_REG);
    return level_word_for_data(read_reg_value(*key, "Debug"));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string loglevel_word_for_button(std::string_view button_text) {
  for (const auto& [button, word] : LOGLEVEL_DISPLAY_MAP) {
    if (button == button_text) return std::string(word);
  }
  return "info";
}

std::string loglevel_button_for_word(std::string_view level_word) {
  for (const auto& [button, word] : LOGLEVEL_DISPLAY_MAP) {
    if (word == level_word) return std::string(button);
  }
  return "Info";
}

void SorrelSupportToolController::refresh_loglevel_status() {
  const LevelShown shown = read_level(*services_.host.registry);
  view_->set_loglevel_status(shown.label);
  view_->set_loglevel_choice(shown.choice);
}

void SorrelSupportToolController::set_log_level() {
  write_log_level(loglevel_word_for_button(view_->loglevel_choice()));
}

bool SorrelSupportToolController::write_log_level(const std::string& word) {
  try {
    const auto key = services_.host.registry->open(platform::RegistryRoot::local_machine, LOCAL_REG,
                                                   platform::RegistryAccess::set_value);
    key->set_dword("Debug", level_number_for_word(word));
  } catch (const RegistryError& error) {
    view_->log_result(error.kind() == RegistryErrorKind::access_denied ? "ERROR: Administrator privileges required"
                                                                       : std::string("ERROR: ") + error.what());
    return false;
  } catch (const std::exception& error) {
    view_->log_result(std::string("ERROR: ") + error.what());
    return false;
  }
  refresh_loglevel_status();
  view_->log_result("Log level set to: " + word);
  return true;
}

void SorrelSupportToolController::rename_log() {
  try {
    const auto folder = product_data_directory(*services_.host.facts);
    if (!folder) throw std::runtime_error("the environment variable ProgramData is not set");
    const fs::path log_path = path_from_utf8(platform::join_path(*folder, "sorrel.log"));
    std::error_code status_error;
    if (!fs::exists(fs::symlink_status(log_path, status_error))) {
      view_->log_result("Sorrel log file not found");
      return;
    }
    const std::string new_name =
        "sorrel_" + platform::format_local_time(services_.clock(), "%Y-%m-%d-%H-%M-%S") + ".log";
    rename_without_replacing(log_path, log_path.parent_path() / path_from_utf8(new_name));
    create_empty_file(log_path);
    view_->log_result("Log renamed to " + new_name);
  } catch (const std::exception& error) {
    view_->log_result(std::string("ERROR: ") + error.what());
  }
}

}  // namespace sorrel
