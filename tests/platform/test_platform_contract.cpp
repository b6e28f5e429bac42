// One contract for the platform interface, run against the simulated computer on Linux and against
// the real Win32 layer on Windows (under Wine in CI). Nothing here may depend on which one it is,
// nor on the order in which values are enumerated (Wine sorts them by name, Windows keeps creation order).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/system_facts.h"

namespace sorrel::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kValues = "SOFTWARE\\SorrelContract\\Values";
const std::string kTree = "SOFTWARE\\SorrelContract\\Tree";
// Kept apart from the other keys because tests write here; the values and subkeys compared with
// fixed expectations stay untouched.
const std::string kWritable = "SOFTWARE\\SorrelContract\\Writable";

// Gives the bytes of a registry string: UTF-16 with the low byte first, and a terminating zero
// unit that counts as part of the data. The letter a alone becomes 61 00 00 00.
Bytes utf16z(const std::u16string& text) {
  Bytes bytes;
  for (const char16_t unit : text + u'\0') {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// Must match the format the helper's echo prints, two lowercase digits a byte. Going through
// unsigned char keeps bytes from 0x80 up from becoming negative indexes: C3 B6 gives c3b6.
std::string to_hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0xF]);
  }
  return out;
}

#ifdef _WIN32
// The fixture as the Registry Editor exports it (UTF-16LE with BOM): reg import reads hex(2) and hex(7)
// data of other files as ANSI text and widens it. The fixture is ASCII, so widening byte by byte is exact.
std::string utf16_copy_of_fixture() {
  std::ifstream in(SORREL_CONTRACT_MACHINE "/registry.reg", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto path = std::filesystem::temp_directory_path() / "sorrel-contract-registry.reg";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "\xFF\xFE";
  for (const char c : text) out << c << '\0';
  // The stream is closed as the function returns, so the file is complete before the import reads
  // it.
  return path.string();
}
#endif

// The fixture computer: on Windows its registry.reg is imported into the real registry first.
class PlatformContract : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The host is static because GoogleTest makes a
  // new fixture object for each test, and the import should not be repeated each time.
  static void SetUpTestSuite() {
#ifdef _WIN32
    host_ = new Host(make_host());
    const std::string reg = join_path(host_->facts->get_system_directory(260).path, "reg.exe");
    const CommandResult imported = host_->commands->run_hidden(reg, {"import", utf16_copy_of_fixture()}, 60);
    ASSERT_EQ(imported.outcome, CommandOutcome::exited) << imported.message;
    ASSERT_EQ(imported.exit_code, 0) << imported.stdout_text << imported.stderr_text;
#else
    host_ = new Host(make_simulated_host(SORREL_CONTRACT_MACHINE));
#endif
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  static const Registry& registry() { return *host_->registry; }
  static const CommandRunner& commands() { return *host_->commands; }

  // Runs an operation that has to fail with a RegistryError and returns its kind. When nothing is
  // thrown it records a failure of its own, so a test that expects the kind other does not pass by
  // way of the last return. Exceptions of another type are not caught here.
  static RegistryErrorKind failure_kind(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const RegistryError& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
      return error.kind();
    }
    ADD_FAILURE() << "the operation did not fail";
    return RegistryErrorKind::other;
  }

  // The default of 30 seconds is a limit for helpers that end by themselves; the time-out test
  // passes a shorter one.
  static CommandResult run_helper(const std::vector<std::string>& args, int timeout_seconds = 30) {
    return commands().run_hidden(SORREL_CONTRACT_HELPER, args, timeout_seconds);
  }

  static Host* host_;
};

Host* PlatformContract::host_ = nullptr;

struct StoredValue {
  std::string name;
  std::uint32_t type;
  Bytes data;
};

// The values stored under kValues, with their registry type numbers and raw bytes. The list has to
// be complete, because the enumeration test compares its length with the number of values found: a
// value added to the fixture needs a row here. Numbers are stored low byte first, and the empty
// name stands for the key's default value.
const std::vector<StoredValue>& stored_values() {
  static const std::vector<StoredValue> values = {
      {"", 1, utf16z(u"the default")},
      {"Text", 1, utf16z(u"say \"hi\" \\ end")},
      {"Expand", 2, utf16z(u"%SystemRoot%")},
      {"EmptyBinary", 3, {}},
      {"Binary", 3, {0x00, 0x01, 0xFE, 0xFF}},
      {"AllOnes", 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"Small", 4, {0x02, 0x00, 0x00, 0x00}},
      {"Quad", 11, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"Multi", 7, {0x61, 0, 0, 0, 0x62, 0, 0x20, 0, 0xF6, 0, 0, 0, 0, 0}},
      {"Nothing", 0, {}},
      {"ResourceList", 8, {0x0A, 0x0B}},
  };
  return values;
}

TEST_F(PlatformContract, EveryStoredTypeReadsBackWithItsTypeAndExactBytes) {
  const auto key = registry().open(RegistryRoot::local_machine, kValues);
  for (const StoredValue& expected : stored_values()) {
    SCOPED_TRACE("value '" + expected.name + "'");
    // The data is compared raw, so a string must come back with its terminating zero and with
    // %SystemRoot% unexpanded.
    const RegistryValue value = key->query_value(expected.name);
    EXPECT_EQ(value.type, expected.type);
    EXPECT_EQ(value.data, expected.data);
  }
}

TEST_F(PlatformContract, ValueNamesCompareWithoutRegardToCase) {
  // Both the key path here and the value name below are spelled in another case than the stored
  // ones.
  const auto key = registry().open(RegistryRoot::local_machine, "software\\sorrelcontract\\VALUES");
  EXPECT_EQ(key->query_value("aLLoNES").data, (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(PlatformContract, EnumerationYieldsEveryValueOnceThenEnds) {
  const auto key = registry().open(RegistryRoot::local_machine, kValues);
  // Keyed by name, so that the order of enumeration has no effect on the result.
  std::map<std::string, std::pair<std::uint32_t, Bytes>> seen;
  std::uint32_t index = 0;
  // The bound stops the test if the enumeration never reports its end.
  for (; index < 100; ++index) {
    const auto value = key->enum_value(index);
    if (!value) break;
    // emplace reports false when the name is already in the map, which is how a value returned
    // twice is noticed.
    EXPECT_TRUE(seen.emplace(value->name, std::make_pair(value->type, value->data)).second) << value->name;
  }
  EXPECT_EQ(index, stored_values().size());
  for (const StoredValue& expected : stored_values()) {
    SCOPED_TRACE("value '" + expected.name + "'");
    // Checked first because the [] below would add an empty entry for a missing name.
    ASSERT_EQ(seen.count(expected.name), 1u);
    EXPECT_EQ(seen[expected.name], std::make_pair(expected.type, expected.data));
  }
  // An index well past the end also gives an empty result and no exception.
  EXPECT_FALSE(key->enum_value(index + 5).has_value());
}

TEST_F(PlatformContract, SubkeysAreCountedAndEnumeratedOneLevelDeep) {
  const auto tree = registry().open(RegistryRoot::local_machine, kTree);
  // Deep lies below Gamma and is not counted, because only direct children are.
  EXPECT_EQ(tree->subkey_count(), 3u);
  std::vector<std::string> names;
  for (std::uint32_t index = 0; index < 10; ++index) {
    const auto name = tree->enum_subkey(index);
    if (!name) break;
    names.push_back(*name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_FALSE(tree->enum_value(0).has_value());

  // A subkey path may go down more than one level and is relative to the open key.
  const auto deep = tree->open_subkey("Gamma\\Deep");
  EXPECT_EQ(deep->subkey_count(), 0u);
  EXPECT_FALSE(deep->enum_subkey(0).has_value());
  EXPECT_EQ(deep->query_value("Leaf").data, (Bytes{1, 0, 0, 0}));
}

TEST_F(PlatformContract, TheUsersRootIsReachable) {
  const auto key = registry().open(RegistryRoot::users, ".DEFAULT\\Software\\SorrelContract");
  const RegistryValue value = key->query_value("UserText");
  EXPECT_EQ(value.type, 1u);
  EXPECT_EQ(value.data, utf16z(u"per user"));
}

TEST_F(PlatformContract, MissingKeysAndValuesFailAsNotFound) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"missing key", [] { registry().open(RegistryRoot::local_machine, "SOFTWARE\\SorrelContract\\Missing"); }},
      {"missing key under users",
       [] { registry().open(RegistryRoot::users, "S-1-5-21-0-0-0-1000\\Software\\SorrelContract"); }},
      {"missing subkey", [] { registry().open(RegistryRoot::local_machine, kTree)->open_subkey("Delta"); }},
      {"missing value", [] { registry().open(RegistryRoot::local_machine, kValues)->query_value("Absent"); }},
      {"missing key for writing",
       [] {
         // Opening for writing must not create the key: a missing one is an error here too.
         registry().open(RegistryRoot::local_machine, "SOFTWARE\\SorrelContract\\Missing", RegistryAccess::set_value);
       }},
  };
  for (const auto& [name, operation] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failure_kind(operation), RegistryErrorKind::not_found);
  }
}

TEST_F(PlatformContract, OtherFailuresAreNotTakenForNotFound) {
#ifdef _WIN32
  GTEST_SKIP() << "registry faults are injected only on the simulated computer";
#else
  // The key itself opens; only reading the value fails. A caller that treats absence as normal
  // must be able to tell the two apart.
  const auto key = registry().open(RegistryRoot::local_machine, "SOFTWARE\\SorrelContract\\Faulty");
  EXPECT_EQ(failure_kind([&] { key->query_value("Broken"); }), RegistryErrorKind::other);
#endif
}

TEST_F(PlatformContract, WrittenDwordsReadBackIncludingAllOnes) {
  // The value with all bits set would show a signed conversion or its use as an error mark. Zero
  // comes last and differs from the value before it, so a write that did nothing would be noticed.
  for (const std::uint32_t level : {2u, 0xFFFFFFFFu, 0u}) {
    SCOPED_TRACE(level);
    registry().open(RegistryRoot::local_machine, kWritable, RegistryAccess::set_value)->set_dword("Debug", level);
    // Reads through a newly opened key, as the one used for writing was opened with set_value
    // access and is gone at the end of its statement.
    const RegistryValue value = registry().open(RegistryRoot::local_machine, kWritable)->query_value("Debug");
    EXPECT_EQ(value.type, 4u);
    // Low byte first, so level 2 is expected as 02 00 00 00.
    EXPECT_EQ(value.data, (Bytes{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level >> 8),
                                 static_cast<std::uint8_t>(level >> 16), static_cast<std::uint8_t>(level >> 24)}));
  }
}

TEST_F(PlatformContract, WritingThroughAKeyOpenedForReadingIsRefused) {
  // Opening succeeds; the refusal has to come from the write, and as access_denied, not as a
  // missing key.
  const auto key = registry().open(RegistryRoot::local_machine, kWritable);
  EXPECT_EQ(failure_kind([&] { key->set_dword("Debug", 1); }), RegistryErrorKind::access_denied);
}

TEST_F(PlatformContract, ArgumentsReachTheProgramUnchanged) {
  const std::vector<std::vector<std::string>> cases = {
      {"plain"},
      {"with blank", "tab\there"},
      {""},
      {"a", "", "b"},
      {"say \"hi\"", "\"", "\"\""},
      {"C:\\Program Files\\", "trailing\\\\", "back\\\"slash", "\\\\server\\share"},
      {"Get-BitLockerVolume -MountPoint \"C:\" | Select-Object -Property 'Protection Status'"},
      {"w\xC3\xB6rld", "\xE2\x82\xAC 5", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x94\x91"},
  };
  for (const auto& args : cases) {
    // The helper prints each argument as hexadecimal digits on its own line, so output decoding
    // and line-end conversion cannot hide a change. An empty argument shows as an empty line, and
    // a lost one as a missing line.
    std::vector<std::string> command = {"echo"};
    command.insert(command.end(), args.begin(), args.end());
    std::string expected;
    for (const std::string& arg : args) expected += to_hex(arg) + "\n";
    const CommandResult result = run_helper(command);
    SCOPED_TRACE(::testing::PrintToString(args));
    ASSERT_EQ(result.outcome, CommandOutcome::exited) << result.message;
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    EXPECT_EQ(result.stdout_text, expected);
  }
}

TEST_F(PlatformContract, ExitCodeLineEndsAndCodePageDecoding) {
  struct Case {
    std::string name;
    std::string code;
    std::string output_hex;
    std::string expected;
    // Wider than 32 bits because 3221225477 does not fit in a signed 32-bit number. Elsewhere than
    // on Windows a process passes on only the low 8 bits of its exit code, which leaves 5.
    std::int64_t expected_code;
  };
  const std::vector<Case> cases = {
      {"exit code and no output", "7", "", "", 7},
      {"CR LF and lone CR become LF", "0", "610d0a620d630a", "a\nb\nc\n", 0},
      {"ANSI code page 1252", "0", "e9", "\xC3\xA9", 0},
#ifdef _WIN32
      // An exit code is a DWORD: a crash's status reads as the unsigned number, never negative.
      {"exit code with the top bit set", "3221225477", "", "", 3221225477},
#else
      {"exit code with the top bit set", "3221225477", "", "", 3221225477 & 0xFF},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The helper accepts exit only with two more arguments, so an empty output_hex must still
    // arrive as an argument; otherwise it prints its usage to standard error and ends with code 2.
    const CommandResult result = run_helper({"exit", c.code, c.output_hex});
    ASSERT_EQ(result.outcome, CommandOutcome::exited) << result.message;
    EXPECT_EQ(result.exit_code, c.expected_code);
    EXPECT_EQ(result.stdout_text, c.expected);
    EXPECT_EQ(result.stderr_text, "");
  }
}

// Only characters every code page here defines: what an undefined byte becomes is the system's own choice.
TEST(PlatformCodePages, TextConvertsBothWays) {
  struct Case {
    unsigned code_page;
    std::string bytes;
    std::string utf8;
  };
  // Covers single-byte pages, a double-byte page in which two bytes make one character, and UTF-8,
  // which passes through unchanged.
  const std::vector<Case> cases = {
      {1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {437, "\x82\xC4", "\xC3\xA9\xE2\x94\x80"},
      {932, "\x93\xfa\x96\x7b", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {65001, "ok \xE2\x9C\x93", "ok \xE2\x9C\x93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    EXPECT_TRUE(is_supported_code_page(c.code_page));
    EXPECT_EQ(decode_code_page(c.bytes, c.code_page), c.utf8);
    EXPECT_EQ(encode_code_page(c.utf8, c.code_page), c.bytes);
  }
  // A character the code page lacks becomes one question mark, not one for each of its three UTF-8
  // bytes.
  EXPECT_EQ(encode_code_page("caf\xC3\xA9 \xE6\x97\xA5", 1252), "caf\xE9 ?");
  EXPECT_EQ(decode_code_page("", 1252), "");
  EXPECT_FALSE(is_supported_code_page(99999));
  // An unsupported page is an error even for plain ASCII text; it does not fall back to another
  // page.
  EXPECT_THROW(decode_code_page("x", 99999), std::invalid_argument);
}

// A file name no ANSI code page holds whole: the narrow C run-time calls would not find it on Windows.
TEST(PlatformFiles, FilesWithAnyNameOpenForWritingAndReading) {
  const auto folder = std::filesystem::temp_directory_path() / "sorrel-contract-files";
  std::filesystem::create_directories(folder);
  const auto path = folder / std::filesystem::path(u8"Z\u00FCrich \u65E5\u672C \u0416.log");
  std::FILE* out = open_file(path, "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fwrite("a\r\nb", 1, 4, out), 4U);
  std::fclose(out);
  std::FILE* in = open_file(path, "rb");
  ASSERT_NE(in, nullptr);
  // Larger than the file, so that an added or translated byte would change the count that fread
  // returns.
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in), 4U);  // binary: the CR LF stays as written
  std::fclose(in);
  EXPECT_EQ(std::string(bytes, 4), "a\r\nb");
  std::filesystem::remove_all(folder);
  // With the folder gone, opening the file for reading gives a null pointer and does not throw.
  EXPECT_EQ(open_file(path, "rb"), nullptr);
}

TEST(PlatformLocalTime, FormatsTheBrokenDownLocalTime) {
  const auto when = std::chrono::system_clock::from_time_t(1700000000);
  const std::tm local = to_local_tm(when);
  char expected[96];
  // The expected text is built from the broken-down time, so the test holds in any time zone.
  // tm_year counts from 1900 and tm_mon from 0.
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  EXPECT_EQ(format_local_time(when, "%Y-%m-%d %H:%M:%S"), expected);
  // 1700000000 leaves 20 when divided by 60.
  EXPECT_EQ(local.tm_sec, 20);  // every zone is whole minutes off UTC
}

TEST(PlatformSystemFacts, ShellExecuteStartedOnlyAbove32) {
  EXPECT_FALSE(shell_execute_started(0));
  EXPECT_FALSE(shell_execute_started(5));  // SE_ERR_ACCESSDENIED: the user declined
  // ShellExecute reports success by a value above 32, so 32 and 33 are the two sides of the limit.
  EXPECT_FALSE(shell_execute_started(32));
  EXPECT_TRUE(shell_execute_started(33));
  EXPECT_TRUE(shell_execute_started(42));
}

TEST_F(PlatformContract, LargeOutputOnBothPipesAtOnceIsReadWhole) {
  // Three megabytes on each stream are far more than a pipe usually holds, and the helper writes
  // to both in turn. A runner that emptied one pipe before it looked at the other would leave the
  // helper blocked on the full one until the time-out.
  const std::size_t size = 3 * 1024 * 1024;
  const CommandResult result = run_helper({"flood", std::to_string(size)});
  ASSERT_EQ(result.outcome, CommandOutcome::exited) << result.message;
  EXPECT_EQ(result.stdout_text.size(), size);
  EXPECT_EQ(result.stderr_text.size(), size);
}

TEST_F(PlatformContract, ATimeOutEndsAProcessWhoseChildHoldsThePipes) {
  // The helper and its child each sleep for a minute, and the child keeps the pipes open even
  // after the helper is ended. A runner that waited for the end of the output would go on far past
  // the 2 seconds.
  const CommandResult result = run_helper({"hold"}, 2);
  EXPECT_EQ(result.outcome, CommandOutcome::timed_out);
  // The helper prints a line before it sleeps; a run that timed out is expected to report no
  // output all the same.
  EXPECT_EQ(result.stdout_text, "");
  // The message names the whole command and the time-out, so a recorded error says which query it was.
  EXPECT_EQ(result.message,
            "Command timed out after 2 seconds: " + build_windows_command_line(SORREL_CONTRACT_HELPER, {"hold"}));
}

TEST_F(PlatformContract, AMissingProgramFailsToStartWithTheSystemsText) {
  const std::string missing = join_path(SORREL_CONTRACT_MACHINE, "no-such-program.exe");
  const CommandResult result = commands().run_hidden(missing, {"x"}, 10);
  EXPECT_EQ(result.outcome, CommandOutcome::failed_to_start);
  // Only checked for being there, since the wording comes from the system and differs between
  // platforms.
  EXPECT_FALSE(result.message.empty());
}

}  // namespace
}  // namespace sorrel::platform
