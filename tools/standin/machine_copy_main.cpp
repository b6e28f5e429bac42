// Makes a fresh copy of a bundled simulated computer with recent product logs, for scripts/run.sh.
// Usage: sorrel-machine-copy MACHINE COPY
#include <exception>
#include <iostream>

#include "platform/simulated/machine_copy.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sorrel-machine-copy MACHINE COPY\n";
    return 2;
  }
  try {
    sorrel::platform::copy_bundled_machine(argv[1], argv[2]);
  } catch (const std::exception& failure) {
    std::cerr << "sorrel-machine-copy: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
