#include "app/outcome_file.h"

#include <fstream>
#include <stdexcept>

#include "common/utf8_path.h"

namespace sorrel {

void write_outcome_file(const std::string& path, const Value& document) {
  std::ofstream out(path_from_utf8(path), std::ios::binary | std::ios::trunc);
  // Texts that are not UTF-8 (a file name, a system message) are written with replacement characters.
  out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out.flush();
  if (!out) throw std::runtime_error("cannot write the JSON outcome to " + path);
}

}  // namespace sorrel
