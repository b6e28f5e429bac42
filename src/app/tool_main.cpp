// SorrelWinLogonSupportTool: the window arrives with its own change; until then this entry point
// only says so.
#include <cstdio>

int main() {
  std::fputs("The support tool's window is not built yet; use SorrelSupportCollect.\n", stderr);
  return 1;
}
