#pragma once

namespace sorrel::platform {

// This process's resident memory (working set) in KiB; 0 when the system does not tell.
long resident_memory_kib();

}  // namespace sorrel::platform
