/*
 * Reads and writes the product's log level in the registry, converts it between number, word and
 * button text, and sets the current log file aside. All conversions search the one table
 * PRODUCT_LOG_LEVELS. After a write the level is read back, so the view shows what the registry
 * holds and not what was asked for. Failures of writing and renaming end up as result lines in the
 * view.
 */
#include "controller/log_level.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "common/utf8_path.h"
#include "controller/collect_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/registry_values.h"
#include "platform/local_time.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using platform::RegistryError;
using platform::RegistryErrorKind;

// Label and choice are separate because they can disagree: when the level cannot be read, the
// label says so while the radio button still needs a level and gets info.
struct LevelShown {
  std::string label;
  ProductLogLevel choice;
};

// The level for the data of `Debug`: only the numbers 0, 1 and 2 name one; anything else is info.
ProductLogLevel level_for_data(const Value& data) {
  // Tested first because `get` would throw or convert for other types. The number 2 gives trace; 7
  // or a text gives info.
  if (!data.is_number_integer()) return ProductLogLevel::info;
  return level_from_number(data.get<std::int64_t>()).value_or(ProductLogLevel::info);
}

LevelShown read_level(const platform::Registry& registry) {
  std::unique_ptr<platform::RegistryKey> key;
  try {
    key = registry.open(platform::RegistryRoot::local_machine, LOCAL_REG);
  } catch (const RegistryError& error) {
    // A missing key means nothing was configured, so the default is named. Any other failure to
    // open says nothing about the level and shows as unknown.
    if (error.kind() == RegistryErrorKind::not_found) return {"Info (default)", ProductLogLevel::info};
    return {"Unknown", ProductLogLevel::info};
  }
  ProductLogLevel level = ProductLogLevel::info;
  try {
    level = level_for_data(read_reg_value(*key, "Debug"));
  } catch (const RegistryError&) {
    return {"Unknown", ProductLogLevel::info};
  }
  return {level_button_text(level), level};
}

// std::filesystem::rename replaces an existing target; the set-aside log must never overwrite one.
void rename_without_replacing(const fs::path& from, const fs::path& to) {
  std::error_code ignored;
  // symlink_status looks at the link itself, so even a link that leads nowhere counts as taken.
  if (fs::exists(fs::symlink_status(to, ignored))) {
    throw fs::filesystem_error("cannot rename", from, to, std::make_error_code(std::errc::file_exists));
  }
  fs::rename(from, to);
}

void create_empty_file(const fs::path& path) {
  // A stream tells only that it failed. The reason is taken from errno, cleared first so that an
  // older error is not reported; if it is still 0 afterwards, EIO stands in.
  errno = 0;
  // Truncation would empty a file already there, so the caller must have moved the old log away
  // first.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    const int reason = errno != 0 ? errno : EIO;
    throw fs::filesystem_error("cannot create", path, std::error_code(reason, std::generic_category()));
  }
}

}  // namespace

namespace {

const ProductLogLevelSpelling& spelling(ProductLogLevel level) {
  for (const auto& known : PRODUCT_LOG_LEVELS) {
    if (known.level == level) return known;
  }
  // Reached for a value outside the enumeration, such as one made by a cast; it is then spelled as
  // info.
  return PRODUCT_LOG_LEVELS.front();
}

}  // namespace

std::string level_button_text(ProductLogLevel level) { return std::string(spelling(level).button); }

std::string level_word(ProductLogLevel level) { return std::string(spelling(level).word); }

// Relies on the enumerators having the very numbers that the registry stores.
std::uint32_t level_number(ProductLogLevel level) { return static_cast<std::uint32_t>(level); }

std::optional<ProductLogLevel> level_from_word(std::string_view word) {
  for (const auto& known : PRODUCT_LOG_LEVELS) {
    // Case counts: "debug" is found, the button text "Debug" is not.
    if (known.word == word) return known.level;
  }
  return std::nullopt;
}

std::optional<ProductLogLevel> level_from_number(std::int64_t number) {
  for (const auto& known : PRODUCT_LOG_LEVELS) {
    // Compared in 64 bits. Narrowing `number` to the enumeration's 8 bits would turn 256 into 0
    // and pass it off as info.
    if (static_cast<std::int64_t>(known.level) == number) return known.level;
  }
  return std::nullopt;
}

std::optional<ProductLogLevel> current_loglevel(const platform::Registry& registry) {
  try {
    const auto key = registry.open(platform::RegistryRoot::local_machine, LOCAL_REG);
    return level_for_data(read_reg_value(*key, "Debug"));
  } catch (const std::exception&) {
    // Unlike read_level, this does not tell a missing key from an unreadable one.
    return std::nullopt;
  }
}

void CollectController::refresh_loglevel_status() {
  const LevelShown shown = read_level(*services_.host.registry);
  view_->set_loglevel_status(shown.label);
  view_->set_loglevel_choice(shown.choice);
}

// With no radio button chosen, info is written.
void CollectController::set_log_level() { write_log_level(view_->loglevel_choice().value_or(ProductLogLevel::info)); }

bool CollectController::write_log_level(ProductLogLevel level) {
  try {
    const auto key = services_.host.registry->open(platform::RegistryRoot::local_machine, LOCAL_REG,
                                                   platform::RegistryAccess::set_value);
    key->set_dword("Debug", level_number(level));
  } catch (const RegistryError& error) {
    // Lack of rights is the one failure that gets its own wording; the others show the error's
    // text.
    view_->log_result(error.kind() == RegistryErrorKind::access_denied ? "ERROR: Administrator privileges required"
                                                                       : std::string("ERROR: ") + error.what());
    return false;
  } catch (const std::exception& error) {
    view_->log_result(std::string("ERROR: ") + error.what());
    return false;
  }
  // Outside the try block: the value is already written, and what follows must not be reported as
  // a failed write.
  refresh_loglevel_status();
  view_->log_result("Log level set to: " + level_word(level));
  return true;
}

void CollectController::rename_log() {
  try {
    const auto folder = product_data_directory(*services_.host.facts);
    // Thrown so that the handler below gives it the same ERROR line as the other failures.
    if (!folder) throw std::runtime_error("the environment variable ProgramData is not set");
    const fs::path log_path = path_from_utf8(platform::join_path(*folder, "sorrel.log"));
    std::error_code status_error;
    if (!fs::exists(fs::symlink_status(log_path, status_error))) {
      view_->log_result("Sorrel log file not found");
      return;
    }
    const std::string new_name =
        "sorrel_" + platform::format_local_time(services_.clock(), "%Y-%m-%d-%H-%M-%S") + ".log";
    // The new name stays in the log's own folder. A second rename within the same second makes the
    // same name and fails instead of replacing the first.
    rename_without_replacing(log_path, log_path.parent_path() / path_from_utf8(new_name));
    // Possible only after the rename has freed the name. If it fails, the old log keeps its new
    // name and the error is shown.
    create_empty_file(log_path);
    view_->log_result("Log renamed to " + new_name);
  } catch (const std::exception& error) {
    view_->log_result(std::string("ERROR: ") + error.what());
  }
}

}  // namespace sorrel
