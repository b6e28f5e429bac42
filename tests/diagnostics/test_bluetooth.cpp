/*
 * Checks how the output of the Bluetooth probe becomes the adapter record, and how a raw LMP value
 * becomes a number. The record tests give a simulated machine one PowerShell answer, call
 * get_bluetooth_info and compare the complete record, so a field that changes unexpectedly fails
 * them too. The number tests call lmp_version_number directly, without a machine. Together they
 * separate faults in reading the number from faults in judging it.
 */
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/bluetooth_versions.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;

constexpr const char* BLUETOOTH = "\\$selectedAdapter = .*";

// Builds the expected record in full. The texts for a missing adapter are passed in by the caller,
// so each case shows them openly.
Value bluetooth(bool found, const std::string& name, const std::string& version, const std::string& status,
                bool meets) {
  return {{"adapter_found", found},
          {"adapter_name", name},
          {"version", version},
          {"status", status},
          {"meets_requirement", meets}};
}

// The LMP value is passed as JSON and not as an integer, because cases also need text, null and
// negative values.
std::string radio(const Value& lmp, const std::string& status = "OK") {
  return Value({{"FriendlyName", "Generic Bluetooth Radio"}, {"Status", status}, {"LmpVersion", lmp}}).dump(4) + "\n";
}

TEST(BluetoothTest, HealthyRadioMeetsTheRequirementWithinThirtySeconds) {
  ProbeMachine machine("commands-healthy");
  EXPECT_EQ(machine.collector().get_bluetooth_info().dump(),
            bluetooth(true, "Intel(R) Wireless Bluetooth(R)", "5.0", "OK", true).dump());
  // Ends the test unless there was exactly one run, which makes reading runs[0] below valid and
  // also rules out a second query.
  ASSERT_EQ(machine.runner().runs.size(), 1u);
  EXPECT_EQ(machine.runner().runs[0].timeout_seconds, 30);
}

TEST(BluetoothTest, NoRadioKeepsTheDefaults) {
  ProbeMachine machine("commands-bare");
  EXPECT_EQ(machine.collector().get_bluetooth_info(),
            bluetooth(false, "N/A", "N/A", "No Bluetooth adapter found", false));
}

// One answer of the probe script and the record that must come out of it.
struct BluetoothCase {
  std::string name;
  Value answer;
  Value expected;
};
SORREL_PRINT_CASE_AS(BluetoothCase, c.name)

class BluetoothOutputTest : public ::testing::TestWithParam<BluetoothCase> {};

TEST_P(BluetoothOutputTest, GivesTheRecordOfItsCase) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}));
  auto collector = machine.collector();
  machine.runner().shorten_matching = "DEVPKEY_Bluetooth_RadioLmpVersion";
  EXPECT_EQ(collector.get_bluetooth_info(), GetParam().expected);
}

const std::string GENERIC = "Generic Bluetooth Radio";

// Whether the requirement is met goes by the LMP number: 5 gives 3.0 and fails, 6 gives 4.0 and
// passes. That is why 14 passes although it has no version name, while -1 does not. The status
// plays no part, so a radio in Error still passes with LMP 9. Usable output wins over a non-zero
// exit code, but two radios in a list, unreadable text or a timeout give the "Unable to query"
// record.
INSTANTIATE_TEST_SUITE_P(
    Outputs, BluetoothOutputTest,
    ::testing::Values(
        BluetoothCase{"LmpFive", powershell_answer(BLUETOOTH, radio(5)), bluetooth(true, GENERIC, "3.0", "OK", false)},
        BluetoothCase{"LmpSix", powershell_answer(BLUETOOTH, radio(6)), bluetooth(true, GENERIC, "4.0", "OK", true)},
        BluetoothCase{"LmpZero", powershell_answer(BLUETOOTH, radio(0)), bluetooth(true, GENERIC, "1.0b", "OK", false)},
        BluetoothCase{"LmpThirteen", powershell_answer(BLUETOOTH, radio(13)),
                      bluetooth(true, GENERIC, "5.4", "OK", true)},
        BluetoothCase{"LmpAsText", powershell_answer(BLUETOOTH, radio("8")),
                      bluetooth(true, GENERIC, "4.2", "OK", true)},
        BluetoothCase{"LmpBeyondTable", powershell_answer(BLUETOOTH, radio(14)),
                      bluetooth(true, GENERIC, "Unknown (LMP 14)", "OK", true)},
        BluetoothCase{"LmpNegative", powershell_answer(BLUETOOTH, radio(-1)),
                      bluetooth(true, GENERIC, "Unknown (LMP -1)", "OK", false)},
        BluetoothCase{"LmpNotNumeric", powershell_answer(BLUETOOTH, radio("v5")),
                      bluetooth(true, GENERIC, "Unable to determine", "OK", false)},
        BluetoothCase{"LmpNull", powershell_answer(BLUETOOTH, radio(nullptr)),
                      bluetooth(true, GENERIC, "Unable to determine", "OK", false)},
        BluetoothCase{"DisabledRadioJudgedAllTheSame", powershell_answer(BLUETOOTH, radio(9, "Error")),
                      bluetooth(true, GENERIC, "5.0", "Error", true)},
        BluetoothCase{"FieldsMissing", powershell_answer(BLUETOOTH, "{}\n"),
                      bluetooth(true, "N/A", "Unable to determine", "Unknown", false)},
        BluetoothCase{"NonZeroExitWithOutput", powershell_answer(BLUETOOTH, radio(10), 1, "warning\n"),
                      bluetooth(true, GENERIC, "5.1", "OK", true)},
        BluetoothCase{"NonZeroExitWithoutOutput", powershell_answer(BLUETOOTH, "", 1, "Get-PnpDevice : error\n"),
                      bluetooth(false, "N/A", "N/A", "Unable to query Bluetooth", false)},
        BluetoothCase{"TwoRadiosPrinted", powershell_answer(BLUETOOTH, "[" + radio(5) + "," + radio(9) + "]"),
                      bluetooth(false, "N/A", "N/A", "Unable to query Bluetooth", false)},
        BluetoothCase{"Garbage", powershell_answer(BLUETOOTH, "Get-PnpDevice : not recognized\n"),
                      bluetooth(false, "N/A", "N/A", "Unable to query Bluetooth", false)},
        BluetoothCase{"TimeOut", powershell_answer(BLUETOOTH, radio(9), 0, "", 8000),
                      bluetooth(false, "N/A", "N/A", "Unable to query Bluetooth", false)}),
    [](const auto& info) { return info.param.name; });

// A JSON value and the number it must convert to, where nullopt means that it is no usable LMP
// number.
struct LmpCase {
  Value value;
  std::optional<std::int64_t> number;
};
SORREL_PRINT_CASE_AS(LmpCase, c.value.dump())

class LmpNumberTest : public ::testing::TestWithParam<LmpCase> {};

TEST_P(LmpNumberTest, ConvertsNumbersAndDigitTexts) {
  EXPECT_EQ(lmp_version_number(GetParam().value), GetParam().number);
}

// Whole numbers pass even when written as 9.0, but 9.5 is refused instead of rounded. Texts may
// have surrounding spaces and a sign, yet no hexadecimal form. The value true must not pass as 1,
// and the text of twenty nines is refused because it does not fit into 64 bits.
INSTANTIATE_TEST_SUITE_P(Values, LmpNumberTest,
                         ::testing::Values(LmpCase{9, 9}, LmpCase{-1, -1}, LmpCase{9.0, 9}, LmpCase{9.5, std::nullopt},
                                           LmpCase{" 12 ", 12}, LmpCase{"-3", -3}, LmpCase{"+7", 7},
                                           LmpCase{"0x9", std::nullopt}, LmpCase{"", std::nullopt},
                                           LmpCase{true, std::nullopt}, LmpCase{"99999999999999999999", std::nullopt},
                                           LmpCase{Value::array({9}), std::nullopt}));

}  // namespace
}  // namespace sorrel
