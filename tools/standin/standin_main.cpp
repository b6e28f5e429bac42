// Placeholder until the simulated computer's console tools land.
#include <cstdio>

int main() {
  std::fputs("no answer for this command on the simulated computer\n", stderr);
  return 1;
}
