// Started by the platform contract suite through the hidden command run.
//   echo ARGS...        prints each argument as hexadecimal UTF-8, one per line
//   flood N             writes N bytes to standard output and N to standard error, interleaved
//   hold                starts a child that keeps both pipes open, then sleeps; only a time-out ends it
//   sleep               sleeps for a minute
//   exit CODE TEXT      prints TEXT's bytes (given in hexadecimal) to standard output and exits with CODE
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "common/utf8.h"

namespace {

#ifdef _WIN32
using native_char = wchar_t;

std::string to_utf8(const wchar_t* text) {
  std::string out;
  for (const wchar_t* p = text; *p != 0; ++p) {
    char32_t cp = static_cast<char16_t>(*p);
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char16_t>(p[1]) - 0xDC00);
      ++p;
    }
    sorrel::append_utf8(out, cp);
  }
  return out;
}
#else
using native_char = char;
std::string to_utf8(const char* text) { return text; }
#endif

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

void write(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

void sleep_a_minute() { std::this_thread::sleep_for(std::chrono::minutes(1)); }

// A child of this program that inherits both pipes and outlives the parent's time-out.
void start_pipe_holder(const native_char* self) {
#ifdef _WIN32
  _wspawnl(_P_NOWAIT, self, L"helper", L"sleep", nullptr);
#else
  (void)self;
  if (fork() == 0) {
    sleep_a_minute();
    std::_Exit(0);
  }
#endif
}

int run(const std::vector<std::string>& args, const native_char* self) {
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "echo") {
    for (std::size_t i = 1; i < args.size(); ++i) write(stdout, hex(args[i]) + "\n");
    return 0;
  }
  if (mode == "flood" && args.size() == 2) {
    const std::size_t total = std::stoul(args[1]);
    const std::string chunk(4096, 'x');
    for (std::size_t written = 0; written < total; written += chunk.size()) {
      const std::size_t size = std::min(chunk.size(), total - written);
      std::fwrite(chunk.data(), 1, size, stdout);
      std::fwrite(chunk.data(), 1, size, stderr);
    }
    std::fflush(stdout);
    return 0;
  }
  if (mode == "hold") {
    start_pipe_holder(self);
    write(stdout, "holding\n");
    sleep_a_minute();
    return 0;
  }
  if (mode == "sleep") {
    sleep_a_minute();
    return 0;
  }
  if (mode == "exit" && args.size() == 3) {
    write(stdout, unhex(args[2]));
    // Taken as the 32 bits of a Windows exit code (3221225477 is 0xC0000005).
    return static_cast<int>(static_cast<std::uint32_t>(std::stoll(args[1])));
  }
  write(stderr, "usage: helper echo|flood|hold|sleep|exit ...\n");
  return 2;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Bytes go out exactly as written, with no line-end translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
int main(int argc, char** argv) {
#endif
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(to_utf8(argv[i]));
  return run(args, argv[0]);
}
