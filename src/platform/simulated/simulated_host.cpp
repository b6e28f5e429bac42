#include <stdexcept>

#include "platform/host.h"

namespace sorrel::platform {

// Placeholder until the simulated computer lands.
Host make_host() { throw std::logic_error("the simulated computer is not implemented yet"); }
Host make_simulated_host(const std::string&) { throw std::logic_error("the simulated computer is not implemented yet"); }
std::string default_machine_dir() { return SORREL_DEMO_MACHINE; }

}  // namespace sorrel::platform
