/*
 * Runs real children through run_process and checks what comes back: the outcome, the exit code,
 * the text of both outputs and the message. Simple scripts go through sh, while tests that need
 * their own program, arguments or environment fill a ProcessRequest directly. Captured bytes are
 * expected to be decoded from the request's code page into UTF-8, with every line end turned into
 * a single newline. The two code page functions are also tested without a child, on valid, broken
 * and unencodable input.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/code_page.h"
#include "platform/posix/process_runner.h"
#include "support/case_printing.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

// The script travels as one argument after -c, so only the shell itself interprets its quoting.
// The default limit of 20 seconds bounds a hanging child, and 65001 is the UTF-8 code page.
CommandResult sh(const std::string& script, int timeout_seconds = 20, unsigned code_page = 65001) {
  ProcessRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", script};
  request.timeout_seconds = timeout_seconds;
  request.code_page = code_page;
  return run_process(request);
}

TEST(ProcessRunner, ReturnsExitCodeAndBothOutputs) {
  // The doubled backslashes leave the escapes to the shell's printf, which makes the carriage
  // returns. Both "\r\n" and a lone "\r" must arrive as "\n", and the error text must not gain a
  // line end.
  const auto result = sh("printf 'out line\\r\\nsecond\\rthird\\n'; printf 'err text' >&2; exit 7");
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.stdout_text, "out line\nsecond\nthird\n");
  EXPECT_EQ(result.stderr_text, "err text");
  EXPECT_EQ(result.message, "");
}

TEST(ProcessRunner, PassesArgumentsUnchangedAndStdinIsEmpty) {
  ProcessRequest request;
  request.program = "/bin/sh";
  // The "sh" after the script becomes $0, so "$@" starts at the empty string. printf repeats its
  // format for each argument, which makes the empty one show as the leading bar. cat then copies
  // stdin, so any input there would appear after the last bar.
  request.args = {"-c", "printf '%s|' \"$@\"; cat", "sh", "", "a b", "say \"hi\"", "it's"};
  request.timeout_seconds = 20;
  const auto result = run_process(request);
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.stdout_text, "|a b|say \"hi\"|it's|");
}

// A late line is 50 bytes, so each pipe carries nearly 200,000 bytes. Reading one pipe to its end
// before touching the other would leave the child blocked on the full one.
TEST(ProcessRunner, ReadsLargeOutputOnBothPipesWithoutDeadlock) {
  // Far more than a pipe buffer on each pipe, written interleaved.
  const auto result =
      sh("i=0; while [ $i -lt 4000 ]; do echo \"out $i 0123456789012345678901234567890123456789\";"
         " echo \"err $i 0123456789012345678901234567890123456789\" >&2; i=$((i+1)); done");
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(std::count(result.stdout_text.begin(), result.stdout_text.end(), '\n'), 4000);
  EXPECT_EQ(std::count(result.stderr_text.begin(), result.stderr_text.end(), '\n'), 4000);
  EXPECT_NE(result.stdout_text.find("out 3999 "), std::string::npos);
  EXPECT_NE(result.stderr_text.find("err 3999 "), std::string::npos);
}

TEST(ProcessRunner, TimeOutKillsTheProcessAndTheChildHoldingThePipes) {
  testing::TempMachine scratch;
  // The pid has to travel through a file, because a run that timed out is expected to return no
  // output, not even the "started" line.
  const auto pid_file = scratch.folder() / "child.pid";
  // The shell starts a helper that keeps both pipes open, records its pid, and waits.
  const auto result = sh("sleep 300 & echo $! > '" + pid_file.string() + "'; echo started; wait", 1);
  ASSERT_EQ(result.outcome, CommandOutcome::timed_out);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_NE(result.message.find("/bin/sh"), std::string::npos);
  EXPECT_NE(result.message.find("1 seconds"), std::string::npos);

  // If the file is missing or empty, helper stays 0 and the assertion stops the test. That matters
  // because kill with pid 0 addresses the caller's own process group.
  pid_t helper = 0;
  std::ifstream(pid_file) >> helper;
  ASSERT_GT(helper, 0);
  // The helper is gone (or a zombie of init being reaped): signal 0 finds no live process we own.
  bool gone = false;
  // Up to 500 tries with 10 ms pauses give the helper about five seconds to disappear.
  for (int attempt = 0; attempt < 500 && !gone; ++attempt) {
    gone = ::kill(helper, 0) != 0 && errno == ESRCH;
    if (!gone) {
      // Signal 0 still succeeds on a zombie, so the state is read from /proc. The fields begin
      // with pid, name and state, and "(sleep)" holds no blank that would shift them.
      std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
      std::string pid_text, name, state;
      stat >> pid_text >> name >> state;
      // A failed read counts as gone too, which covers a helper that vanishes between the kill and
      // the open.
      gone = state == "Z" || !stat;
    }
    if (!gone) ::usleep(10000);
  }
  EXPECT_TRUE(gone);
}

TEST(ProcessRunner, ReturnsWhenTheChildClosesItsOutputsButKeepsRunningUntilTheEnd) {
  // exec with only redirections closes the shell's own outputs, so both pipes reach their end
  // while the process lives on for 0.2 seconds. Getting exit code 3 requires waiting for the
  // process and not just for the pipes.
  const auto result = sh("exec >&- 2>&-; sleep 0.2; exit 3");
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.exit_code, 3);
}

TEST(ProcessRunner, MissingProgramFailsToStartWithTheSystemText) {
  ProcessRequest request;
  request.program = "/nonexistent/folder/powershell.exe";
  request.timeout_seconds = 5;
  const auto result = run_process(request);
  EXPECT_EQ(result.outcome, CommandOutcome::failed_to_start);
  // This is the system's text for ENOENT, so the error of the failed start has to reach the caller
  // instead of looking like the exit code of a child.
  EXPECT_EQ(result.message, "No such file or directory");
}

TEST(ProcessRunner, NonExecutableFileFailsToStart) {
  testing::TempMachine scratch;
  // The file exists but may not be executed, which gives EACCES instead of ENOENT. Linux demands
  // an execute bit even from root, so the result does not depend on the user.
  scratch.write("not-a-program", "text");
  ProcessRequest request;
  request.program = (scratch.folder() / "not-a-program").string();
  request.timeout_seconds = 5;
  const auto result = run_process(request);
  EXPECT_EQ(result.outcome, CommandOutcome::failed_to_start);
  EXPECT_EQ(result.message, "Permission denied");
}

TEST(ProcessRunner, AddsEnvironmentForTheChildOnly) {
  ProcessRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", "printf '%s' \"$SORREL_TEST_EXTRA\""};
  request.timeout_seconds = 20;
  request.extra_environment = {{"SORREL_TEST_EXTRA", "value with blanks"}};
  const auto result = run_process(request);
  EXPECT_EQ(result.stdout_text, "value with blanks");
  // The extra variable must not leak into the test process, whose environment later children would
  // inherit.
  EXPECT_EQ(std::getenv("SORREL_TEST_EXTRA"), nullptr);
}

struct DecodingCase {
  unsigned code_page;
  std::string bytes;
  std::string text;
};
SORREL_PRINT_CASE_AS(DecodingCase, "code page " + std::to_string(c.code_page))

class OutputDecoding : public ::testing::TestWithParam<DecodingCase> {};

// The expected text is UTF-8, so its length can differ from the input: the four bytes of the 932
// case are two characters and become six bytes.
TEST_P(OutputDecoding, DecodesFromTheCodePage) {
  const auto& c = GetParam();
  EXPECT_EQ(decode_code_page(c.bytes, c.code_page), c.text);
}

INSTANTIATE_TEST_SUITE_P(CodePages, OutputDecoding,
                         ::testing::Values(DecodingCase{1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
                                           DecodingCase{437, "\x82\xC4", "\xC3\xA9\xE2\x94\x80"},
                                           DecodingCase{932, "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},
                                           DecodingCase{65001, "ok \xE2\x9C\x93", "ok \xE2\x9C\x93"},
                                           // Undefined or broken bytes become U+FFFD and the rest survives.
                                           DecodingCase{1252, "a\x81z", "a\xEF\xBF\xBDz"},
                                           DecodingCase{65001, "a\xFFz\xE2", "a\xEF\xBF\xBDz\xEF\xBF\xBD"},
                                           // Past U+10FFFF, or a lead byte no UTF-8 has: each byte replaced.
                                           DecodingCase{65001, "\xF4\x90\x80\x80!\xF6\x9F",
                                                        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"
                                                        "\xEF\xBF\xBD\xEF\xBF\xBD"}));

TEST(OutputEncoding, WritesUnencodableCharactersAsQuestionMarks) {
  EXPECT_EQ(encode_code_page("caf\xC3\xA9 \xE6\x97\xA5", 1252), "caf\xE9 ?");
  // Bytes that are not UTF-8 are one '?' each and take no valid text with them; a cut tail is one.
  EXPECT_EQ(encode_code_page("a\xC3z\x80!", 1252), "a?z?!");
  EXPECT_EQ(encode_code_page("ok \xE6\x97", 1252), "ok ?");
  // Valid UTF-8 passes through when the target is UTF-8 as well. No sequence starts with F6, so
  // its four bytes give four question marks, while the cut tail of two bytes gives one.
  EXPECT_EQ(encode_code_page("\xF0\x9F\x98\x80 \xF6\x9F\x98\x80 \xE6\x97", 65001), "\xF0\x9F\x98\x80 ???? ?");
  // An unknown code page is an error even for plain ASCII text; there is no fallback.
  EXPECT_THROW(encode_code_page("x", 99999), std::invalid_argument);
}

TEST(ProcessRunner, DecodesOutputBeforeTurningLineEnds) {
  // Octal 351 is the byte E9, which is not valid UTF-8 on its own, so the expected text appears
  // only if the request's code page was applied.
  const auto result = sh("printf 'caf\\351\\r\\n'", 20, 1252);
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  EXPECT_EQ(result.stdout_text, "caf\xC3\xA9\n");
}

}  // namespace
}  // namespace sorrel::platform
