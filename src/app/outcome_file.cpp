#include "app/outcome_file.h"

#include <stdexcept>

#include "common/utf8_path.h"
#include "platform/file_writes.h"

namespace sorrel {

void write_outcome_file(const std::string& path, const Value& document) {
  // Whole or not at all: a management tool polling for the file never reads half of it, and a link
  // planted at the name (or at the temporary one) is replaced, never written through.
  // Texts that are not UTF-8 (a file name, a system message) are written with replacement characters.
  try {
    platform::replace_file(path_from_utf8(path),
                           document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n');
  } catch (const std::exception& failure) {
    throw std::runtime_error("cannot write the JSON outcome to " + path + " (" + failure.what() + ")");
  }
}

}  // namespace sorrel
