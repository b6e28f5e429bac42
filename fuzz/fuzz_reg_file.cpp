// The simulated computer's .reg loader on any bytes: it may refuse them, never crash.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "platform/simulated/reg_file.h"
#include "platform/simulated/registry_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sorrel::platform::RegistryTree tree;
  try {
    sorrel::platform::parse_reg_file(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.reg", tree);
  } catch (const std::exception&) {
  }
  return 0;
}
