/*
 * Checks how the collector turns raw command output into the system and security records, and what
 * a field becomes when a command fails, times out or prints something unexpected. Each test builds
 * a ProbeMachine from a named command set, in places with an extra answer that takes precedence
 * over the set's own, and then asks its collector for a record. The runner keeps its runs, from
 * which the tests read the time limits the collector asked for. Time-out cases set a shortening
 * pattern on the runner before the record is requested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;

// Regular expressions for the command text. A trailing .* leaves the rest of a command open, while
// the brackets and the dot in TPM are escaped because they stand for themselves.
constexpr const char* OS_QUERY = "Get-CimInstance Win32_OperatingSystem.*";
constexpr const char* BITLOCKER = "Get-WmiObject -Namespace 'ROOT.*";
constexpr const char* ANTIVIRUS = "Get-CimInstance -Namespace root/SecurityCenter2.*";
constexpr const char* TPM = "\\(Get-Tpm\\)\\.TpmPresent";

TEST(SystemInfoTest, HealthyComputerIsDescribedInFull) {
  ProbeMachine machine("commands-healthy");
  const Value record = machine.collector().get_system_info();
  // The whole record is compared as text, so a field that is added, dropped or renamed fails here,
  // even one that no other test reads.
  EXPECT_EQ(record.dump(), Value({{"os", "Microsoft Windows 11 Pro, 23H2"},
                                  {"hostname", "WS-FIN-0142"},
                                  {"username", "jsmith"},
                                  {"build", "10.0.22631"},
                                  {"architecture", "64-bit"},
                                  {"processor", "Intel64 Family 6 Model 140 Stepping 1, GenuineIntel"}})
                               .dump());
  // One run is enough for all six fields, so the host name, user and processor cost no command of
  // their own. ASSERT stops the test here because runs[0] must not be read from an empty list.
  ASSERT_EQ(machine.runner().runs.size(), 1u);
  EXPECT_EQ(machine.runner().runs[0].timeout_seconds, 15);
}

TEST(SystemInfoTest, FailedQueryMissingReleaseAndUserGiveNotAvailable) {
  ProbeMachine machine("commands-bare");
  const Value record = machine.collector().get_system_info();
  // The caption and the release are looked up separately and joined with a comma, each with its
  // own N/A. The host name below needs neither and is still reported.
  EXPECT_EQ(record["os"], "N/A, N/A");
  EXPECT_EQ(record["hostname"], "KIOSK-07");
  EXPECT_EQ(record["username"], "N/A");
  EXPECT_EQ(record["build"], "N/A");
  EXPECT_EQ(record["architecture"], "N/A");
}

// One scripted reply to the operating system query, with the three fields that depend on it.
struct OsCase {
  std::string name;
  Value answer;
  std::string os, build, architecture;
};
SORREL_PRINT_CASE_AS(OsCase, c.name)

class OperatingSystemOutputTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(OperatingSystemOutputTest, FallsBackFieldByField) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}));
  auto collector = machine.collector();
  // Needed by the TimeOut case alone: its 8000 ms delay is shorter than the 15 seconds the
  // collector normally allows, so it would finish in time otherwise. The cases without a delay are
  // not affected.
  machine.runner().shorten_matching = "Win32_OperatingSystem";
  const Value record = collector.get_system_info();
  EXPECT_EQ(record["os"], GetParam().os);
  EXPECT_EQ(record["build"], GetParam().build);
  EXPECT_EQ(record["architecture"], GetParam().architecture);
}

// 23H2 stays in every result because the release does not come from this query. Fields are judged
// one by one: with a caption of 11 and a null version, both become N/A, yet "ARM 64-bit" from the
// same object is kept. A non-zero exit code or a time-out discards the output even when it is
// valid JSON.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OperatingSystemOutputTest,
    ::testing::Values(
        OsCase{"Garbage", powershell_answer(OS_QUERY, "Get-CimInstance : Invalid class\n"), "N/A, 23H2", "N/A", "N/A"},
        OsCase{"NotAnObject", powershell_answer(OS_QUERY, "[\"Windows\"]\n"), "N/A, 23H2", "N/A", "N/A"},
        OsCase{"WrongTypedFields",
               powershell_answer(OS_QUERY, R"({"Caption": 11, "Version": null, "OSArchitecture": "ARM 64-bit"})"),
               "N/A, 23H2", "N/A", "ARM 64-bit"},
        OsCase{"MissingFields", powershell_answer(OS_QUERY, R"({"Caption": "Microsoft Windows Server 2022"})"),
               "Microsoft Windows Server 2022, 23H2", "N/A", "N/A"},
        OsCase{"NonZeroExitWithOutput",
               powershell_answer(OS_QUERY, R"({"Caption": "x", "Version": "1", "OSArchitecture": "2"})", 1),
               "N/A, 23H2", "N/A", "N/A"},
        OsCase{"TimeOut",
               powershell_answer(OS_QUERY, R"({"Caption": "x", "Version": "1", "OSArchitecture": "2"})", 0, "", 8000),
               "N/A, 23H2", "N/A", "N/A"}),
    [](const auto& info) { return info.param.name; });

TEST(SecurityInfoTest, HealthyComputerMakesThreeQueriesOfThirtySeconds) {
  ProbeMachine machine("commands-healthy");
  const Value record = machine.collector().get_security_info();
  EXPECT_EQ(record.dump(),
            Value({{"bitlocker", "On"}, {"antivirus", "Windows Defender"}, {"tpm_present", "True"}}).dump());
  std::vector<int> timeouts;
  for (const auto& run : machine.runner().runs) timeouts.push_back(run.timeout_seconds);
  // Each of the three queries has its own limit of 30 seconds, so a slow one does not use up the
  // time of the others.
  EXPECT_EQ(timeouts, (std::vector<int>{30, 30, 30}));
}

TEST(SecurityInfoTest, BareComputerGivesNotSupportedNoAntivirusAndNoTpm) {
  ProbeMachine machine("commands-bare");
  // "Not Supported" and "False" are findings about the computer, while "N/A" means that the query
  // gave no usable answer.
  EXPECT_EQ(machine.collector().get_security_info(),
            Value({{"bitlocker", "Not Supported"}, {"antivirus", "N/A"}, {"tpm_present", "False"}}));
}

// The scripted answer changes one query, and only the named field is compared; the other two keep
// their healthy values.
struct SecurityCase {
  std::string name;
  Value answer;
  std::string field, expected;
};
SORREL_PRINT_CASE_AS(SecurityCase, c.name)

class SecurityOutputTest : public ::testing::TestWithParam<SecurityCase> {};

TEST_P(SecurityOutputTest, MapsTheOutput) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}));
  EXPECT_EQ(machine.collector().get_security_info()[GetParam().field], GetParam().expected);
}

// BitLocker output is trimmed and read as a number first: 0 is Off, 1 is On, any other number
// tried is Unknown. That number wins over error text, so "0" together with "not supported" on
// stderr is still Off. Without a number the error text decides between Not Supported and Unknown.
// The TPM answer counts only as true or false, so "TRUE" becomes "True" but "Yes" becomes "N/A".
INSTANTIATE_TEST_SUITE_P(
    Outputs, SecurityOutputTest,
    ::testing::Values(
        SecurityCase{"BitLockerOff", powershell_answer(BITLOCKER, "0\n"), "bitlocker", "Off"},
        SecurityCase{"BitLockerOnPadded", powershell_answer(BITLOCKER, "  1 \n"), "bitlocker", "On"},
        SecurityCase{"BitLockerUndetermined", powershell_answer(BITLOCKER, "2\n"), "bitlocker", "Unknown"},
        SecurityCase{"BitLockerOtherNumber", powershell_answer(BITLOCKER, "3\n"), "bitlocker", "Unknown"},
        SecurityCase{"BitLockerNotSupportedAnyCase", powershell_answer(BITLOCKER, "", 1, "Feature Not Supported.\n"),
                     "bitlocker", "Not Supported"},
        SecurityCase{"BitLockerOtherError", powershell_answer(BITLOCKER, "", 1, "Access denied\n"), "bitlocker",
                     "Unknown"},
        SecurityCase{"BitLockerNumberWinsOverError", powershell_answer(BITLOCKER, "0\n", 0, "not supported\n"),
                     "bitlocker", "Off"},
        SecurityCase{"AntivirusTrimmed", powershell_answer(ANTIVIRUS, "  Sophos Endpoint Agent \n"), "antivirus",
                     "Sophos Endpoint Agent"},
        SecurityCase{"AntivirusNone", powershell_answer(ANTIVIRUS, " \n", 1, "Invalid namespace\n"), "antivirus",
                     "N/A"},
        SecurityCase{"TpmUpperCase", powershell_answer(TPM, "TRUE\n"), "tpm_present", "True"},
        SecurityCase{"TpmFalse", powershell_answer(TPM, "False\n"), "tpm_present", "False"},
        SecurityCase{"TpmError", powershell_answer(TPM, "", 1, "Get-Tpm : Access denied\n"), "tpm_present", "N/A"},
        SecurityCase{"TpmOtherText", powershell_answer(TPM, "Yes\n"), "tpm_present", "N/A"}),
    [](const auto& info) { return info.param.name; });

TEST(SecurityInfoTest, TimedOutQueryKeepsItsDefaultAndTheOthersStillRun) {
  ProbeMachine machine("commands-healthy", Value::array({powershell_answer(BITLOCKER, "1\n", 0, "", 8000)}));
  auto collector = machine.collector();
  // Shortens the BitLocker query alone. Its scripted "1" would otherwise arrive after 8 seconds,
  // within the limit of 30, and give "On"; "Unknown" shows that late output is not used.
  machine.runner().shorten_matching = "ProtectionStatus";
  EXPECT_EQ(collector.get_security_info(),
            Value({{"bitlocker", "Unknown"}, {"antivirus", "Windows Defender"}, {"tpm_present", "True"}}));
}

}  // namespace
}  // namespace sorrel
