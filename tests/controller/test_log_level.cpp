/*
 * Checks how the controller reads and writes the product's log level, renames its log, picks an
 * output folder and decides on elevation at start-up, with fakes in place of Windows. A Tool joins
 * a controller to a fake registry, fake facts and a recording view through shared pointers, so a
 * test sets the state, calls an action and reads the effect from the same objects. Registry faults
 * are switched on through optional error kinds that the fakes throw. Log tests use real files in a
 * temporary folder, and the clock stands still so that file names are known beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "controller/sorrel_support_tool_controller.h"
#include "controller/startup.h"
#include "platform/local_time.h"
#include "support/environment_facts.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace sorrel {
namespace {

using platform::RegistryError;
using platform::RegistryErrorKind;
using testing::RecordingView;
using testing::TempDir;

// A registry of one key level, standing in for the platform until a test computer can describe
// refused operations; values are stored as the registry stores them.
struct FakeRegistryData {
  // The outer name is the full path of a key and the inner one a value name; an empty inner map is
  // a key without values.
  std::map<std::string, std::map<std::string, platform::RegistryValue>> keys;
  // While one of these is set, the matching operation throws that kind of error before it looks at
  // the keys, so a refusal hides a missing key or value.
  std::optional<RegistryErrorKind> open_fails, read_fails, write_fails;
};

class FakeKey : public platform::RegistryKey {
 public:
  FakeKey(std::shared_ptr<FakeRegistryData> data, std::string path) : data_(std::move(data)), path_(std::move(path)) {}
  std::unique_ptr<RegistryKey> open_subkey(const std::string&) const override {
    throw RegistryError(RegistryErrorKind::not_found, "not found");
  }
  platform::RegistryValue query_value(const std::string& name) const override {
    if (data_->read_fails) throw RegistryError(*data_->read_fails, "read refused");
    // at() relies on the path being present, which open() has checked before handing out this key;
    // operator[] would add a missing key while merely reading.
    const auto& values = data_->keys.at(path_);
    const auto found = values.find(name);
    if (found == values.end())
      throw RegistryError(RegistryErrorKind::not_found, "The system cannot find the file specified");
    return found->second;
  }
  // Enumeration reports its end at once, so values placed in a key can be found by name but not
  // listed.
  std::optional<platform::RegistryValue> enum_value(std::uint32_t) const override { return std::nullopt; }
  std::optional<std::string> enum_subkey(std::uint32_t) const override { return std::nullopt; }
  std::uint32_t subkey_count() const override { return 0; }
  void set_dword(const std::string& name, std::uint32_t value) const override {
    if (data_->write_fails) throw RegistryError(*data_->write_fails, "Access is denied");
    // Type 4 is REG_DWORD, held as four bytes with the lowest first, so 2 is stored as 2, 0, 0, 0.
    // Just the low byte is kept, which limits the fake to numbers up to 255.
    data_->keys[path_][name] = {name, 4, {static_cast<std::uint8_t>(value), 0, 0, 0}};
  }

 private:
  std::shared_ptr<FakeRegistryData> data_;
  std::string path_;
};

class FakeRegistry : public platform::Registry {
 public:
  explicit FakeRegistry(std::shared_ptr<FakeRegistryData> data) : data_(std::move(data)) {}
  std::unique_ptr<platform::RegistryKey> open(platform::RegistryRoot, const std::string& path,
                                              platform::RegistryAccess) const override {
    if (data_->open_fails) throw RegistryError(*data_->open_fails, "open refused");
    if (!data_->keys.contains(path))
      throw RegistryError(RegistryErrorKind::not_found, "The system cannot find the file specified");
    // The key shares the data rather than copying it, so a write through it shows in the test and
    // in keys opened later.
    return std::make_unique<FakeKey>(data_, path);
  }

 private:
  std::shared_ptr<FakeRegistryData> data_;
};

// Records the three Win32 calls of start-up and answers the environment.
class FakeFacts : public testing::EnvironmentOnly {
 public:
  bool admin = false;
  bool relaunch_starts = true;
  std::optional<std::string> program_data;
  mutable std::vector<std::string> relaunches;
  mutable std::vector<std::string> boxes;

  bool is_user_an_admin() const override { return admin; }
  bool relaunch_elevated(const std::string& parameters) const override {
    // The attempt is noted before the answer is given, so a declined prompt still leaves one
    // entry, as the case "prompt declined" expects.
    relaunches.push_back(parameters);
    return relaunch_starts;
  }
  void show_error_box(const std::string& text, const std::string& caption) const override {
    boxes.push_back(caption + "|" + text);
  }
  std::optional<std::string> environment_variable(const std::string& name) const override {
    return name == "ProgramData" ? program_data : std::nullopt;
  }
};

constexpr const char* kProductKey = "SOFTWARE\\Sorrel Security\\SorrelCredProv";
constexpr const char* kUacKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// Builds the same bytes as FakeKey::set_dword, so a value written by the controller can be
// compared with one made here; numbers must stay below 256.
platform::RegistryValue dword(std::uint32_t number) { return {"", 4, {static_cast<std::uint8_t>(number), 0, 0, 0}}; }
platform::RegistryValue text(const std::string& value) {
  platform::RegistryValue stored{"", 1, {}};
  // Type 1 is REG_SZ, text in UTF-16 with the low byte first and a two-byte terminator: "1"
  // becomes 0x31, 0, 0, 0. Widening a char with a zero byte is right for ASCII alone.
  for (const char c : value) stored.data.insert(stored.data.end(), {static_cast<std::uint8_t>(c), 0});
  stored.data.insert(stored.data.end(), {0, 0});
  return stored;
}

// Everything one test needs, built afresh so that no case sees another's registry, records or
// view. The fakes stay reachable after the controller has them, which lets tests change them
// between calls.
struct Tool {
  std::shared_ptr<FakeRegistryData> registry = std::make_shared<FakeRegistryData>();
  std::shared_ptr<FakeFacts> facts = std::make_shared<FakeFacts>();
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<SorrelSupportToolController> controller;

  Tool() {
    ControllerServices services;
    services.host.registry = std::make_shared<FakeRegistry>(registry);
    services.host.facts = facts;
    // A fixed clock puts two renames into the same second and makes the name of a renamed log
    // predictable.
    services.clock = [] { return std::chrono::system_clock::from_time_t(1700000000); };
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  }
  platform::Host host() const { return controller->services().host; }
};

TEST(LogLevel, RefreshShowsTheLevelTheRegistryHolds) {
  struct Case {
    const char* name;
    std::optional<platform::RegistryValue> debug;  // nullopt: the key has no Debug value
    bool key_exists;
    std::optional<RegistryErrorKind> open_fails, read_fails;
    const char* label;
    ProductLogLevel choice;
  };
  // 2 and 1 select Trace and Debug; 0, an unlisted 5, text and a missing value all fall back to
  // Info. A missing key is told apart by the label "Info (default)", and a failed open or read by
  // "Unknown", yet the radio button still goes to Info in these cases.
  const Case cases[] = {
      {"Debug 2", dword(2), true, {}, {}, "Trace", ProductLogLevel::trace},
      {"Debug 1", dword(1), true, {}, {}, "Debug", ProductLogLevel::debug},
      {"Debug 0", dword(0), true, {}, {}, "Info", ProductLogLevel::info},
      {"Debug 5", dword(5), true, {}, {}, "Info", ProductLogLevel::info},
      {"Debug as text 1", text("1"), true, {}, {}, "Info", ProductLogLevel::info},
      {"no Debug value", std::nullopt, true, {}, {}, "Info", ProductLogLevel::info},
      {"no key", std::nullopt, false, {}, {}, "Info (default)", ProductLogLevel::info},
      {"key refused", dword(2), true, RegistryErrorKind::access_denied, {}, "Unknown", ProductLogLevel::info},
      {"value unreadable", dword(2), true, {}, RegistryErrorKind::other, "Unknown", ProductLogLevel::info},
  };
  for (const Case& c : cases) {
    Tool tool;
    // Naming the key through operator[] is enough to create it with no values, which separates "no
    // Debug value" from "no key".
    if (c.key_exists) tool.registry->keys[kProductKey];
    if (c.debug) tool.registry->keys[kProductKey]["Debug"] = *c.debug;
    tool.registry->open_fails = c.open_fails;
    tool.registry->read_fails = c.read_fails;
    tool.controller->collect().refresh_loglevel_status();
    EXPECT_EQ(tool.view->loglevel_status, c.label) << c.name;
    EXPECT_EQ(tool.view->loglevel_var, c.choice) << c.name;
    EXPECT_TRUE(tool.view->lines.empty()) << c.name;
  }
}

// The button text, the word and the stored number are one value; nothing else reads as a level.
TEST(LogLevel, ThreeSpellingsOfOneLevel) {
  struct Case {
    ProductLogLevel level;
    const char* button;
    const char* word;
    std::uint32_t number;
  };
  const Case cases[] = {{ProductLogLevel::info, "Info", "info", 0},
                        {ProductLogLevel::debug, "Debug", "debug", 1},
                        {ProductLogLevel::trace, "Trace", "trace", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(level_button_text(c.level), c.button);
    EXPECT_EQ(level_word(c.level), c.word);
    EXPECT_EQ(level_number(c.level), c.number);
    EXPECT_EQ(level_from_word(c.word), c.level);
    EXPECT_EQ(level_from_number(c.number), c.level);
  }
  // Matching is exact: other capitals, an empty word, a leading space and a digit are all turned
  // down, so the button text cannot stand in for the word.
  for (const char* word : {"Info", "TRACE", "", " debug", "2"}) EXPECT_EQ(level_from_word(word), std::nullopt) << word;
  // 4294967295 has the same 32 bits as -1; passing 64-bit numbers keeps the two distinct, and
  // neither may wrap round to a level.
  for (const std::int64_t number : {-1LL, 3LL, 4294967295LL}) EXPECT_EQ(level_from_number(number), std::nullopt);
}

// With no radio button chosen, a pick writes Info, as an unknown button always did.
TEST(LogLevel, NoChosenButtonWritesInfo) {
  Tool tool;
  // Starting from 2 makes the write visible, since a stored 0 would look the same with no write at
  // all.
  tool.registry->keys[kProductKey]["Debug"] = dword(2);
  tool.view->loglevel_var.reset();
  tool.controller->collect().set_log_level();
  EXPECT_EQ(tool.registry->keys[kProductKey]["Debug"].data, dword(0).data);
  EXPECT_EQ(tool.view->loglevel_var, ProductLogLevel::info);
}

TEST(LogLevel, PickingALevelWritesItsNumberAndRefreshes) {
  Tool tool;
  tool.registry->keys[kProductKey]["Debug"] = dword(0);
  tool.view->loglevel_var = ProductLogLevel::trace;
  tool.controller->collect().set_log_level();
  const platform::RegistryValue stored = tool.registry->keys[kProductKey]["Debug"];
  EXPECT_EQ(stored.type, 4U);
  EXPECT_EQ(stored.data, dword(2).data);
  EXPECT_EQ(tool.view->loglevel_status, "Trace");
  EXPECT_EQ(tool.view->lines, std::vector<std::string>{"Log level set to: trace"});
}

TEST(LogLevel, AFailedWriteKeepsThePickAndTheOldLabel) {
  struct Case {
    const char* name;
    bool key_exists;
    std::optional<RegistryErrorKind> write_fails;
    const char* line;
  };
  // A refused write gets a fixed sentence about privileges, while the other kinds pass on the
  // message of the error itself. With no key the failure comes from the open, so the text is the
  // one FakeRegistry throws there.
  const Case cases[] = {
      {"refused write", true, RegistryErrorKind::access_denied, "ERROR: Administrator privileges required"},
      {"other failure", true, RegistryErrorKind::other, "ERROR: Access is denied"},
      {"no key", false, {}, "ERROR: The system cannot find the file specified"},
  };
  for (const Case& c : cases) {
    Tool tool;
    if (c.key_exists) tool.registry->keys[kProductKey]["Debug"] = dword(0);
    tool.registry->write_fails = c.write_fails;
    tool.view->loglevel_status = "Info";
    // The pick differs from the stored 0, so a refresh after the failure would be noticed: it
    // would move the choice back to Info, and without the key it would change the label to "Info
    // (default)".
    tool.view->loglevel_var = ProductLogLevel::debug;
    tool.controller->collect().set_log_level();
    EXPECT_EQ(tool.view->lines, std::vector<std::string>{c.line}) << c.name;
    EXPECT_EQ(tool.view->loglevel_status, "Info") << c.name;
    EXPECT_EQ(tool.view->loglevel_var, ProductLogLevel::debug) << c.name;
    EXPECT_EQ(tool.registry->keys.contains(kProductKey), c.key_exists) << "the key is never created: " << c.name;
  }
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RenameLog, TwoRenamesInOneSecondKeepBothLogs) {
  TempDir dir;
  Tool tool;
  tool.facts->program_data = dir.str();
  const auto folder = dir.path() / "Sorrel Security";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sorrel.log") << "2023-11-14 22:13:20.000 [INFO] first\n";
  // Formatted in local time from the clock's instant, so the expected name follows the time zone
  // of the machine that runs the test.
  const std::string new_name =
      "sorrel_" + platform::format_local_time(std::chrono::system_clock::from_time_t(1700000000), "%Y-%m-%d-%H-%M-%S") +
      ".log";

  tool.controller->collect().rename_log();
  std::ofstream(folder / "sorrel.log") << "written after the first rename\n";
  // The clock has not moved, so this rename aims at a name already taken. It must fail and leave
  // both files alone rather than write over the first log.
  tool.controller->collect().rename_log();

  ASSERT_EQ(tool.view->lines.size(), 2U);
  EXPECT_EQ(tool.view->lines[0], "Log renamed to " + new_name);
  EXPECT_TRUE(tool.view->lines[1].starts_with("ERROR: ")) << tool.view->lines[1];
  EXPECT_EQ(read_file(folder / new_name), "2023-11-14 22:13:20.000 [INFO] first\n");
  EXPECT_EQ(read_file(folder / "sorrel.log"), "written after the first rename\n");
}

TEST(RenameLog, LeavesAnEmptyLogAndReportsWhatIsMissing) {
  TempDir dir;
  Tool tool;
  tool.facts->program_data = dir.str();
  const auto folder = dir.path() / "Sorrel Security";

  tool.controller->collect().rename_log();
  EXPECT_EQ(tool.view->lines.back(), "Sorrel log file not found");
  EXPECT_FALSE(std::filesystem::exists(folder / "sorrel.log"));

  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sorrel.log") << "line\n";
  tool.controller->collect().rename_log();
  EXPECT_TRUE(tool.view->lines.back().starts_with("Log renamed to sorrel_"));
  // The old text moved away with the rename, and a new, empty sorrel.log takes its place.
  EXPECT_EQ(std::filesystem::file_size(folder / "sorrel.log"), 0U);

  tool.facts->program_data.reset();
  tool.controller->collect().rename_log();
  EXPECT_TRUE(tool.view->lines.back().starts_with("ERROR: ")) << tool.view->lines.back();
}

TEST(BrowseOutput, StartsInTheProductFolderAndKeepsTheEntryOnCancel) {
  TempDir dir;
  Tool tool;
  tool.facts->program_data = dir.str();
  tool.view->options.output_path = "typed by the user";
  // No folder answer is set yet, which acts as a cancelled dialog, so the typed path must survive.
  tool.controller->collect().browse_output();
  EXPECT_EQ(tool.view->folder_dialog_starts.back(), dir.str());  // no product folder yet
  EXPECT_EQ(tool.view->options.output_path, "typed by the user");

  std::filesystem::create_directories(dir.path() / "Sorrel Security");
  tool.view->folder_answer = "/chosen/folder";
  tool.controller->collect().browse_output();
  EXPECT_EQ(tool.view->folder_dialog_starts.back(), (dir.path() / "Sorrel Security").string());
  EXPECT_EQ(tool.view->options.output_path, "/chosen/folder");
}

TEST(Elevation, BlockedOnlyByANumberZero) {
  struct Case {
    const char* name;
    std::map<std::string, platform::RegistryValue> values;
    bool key_exists;
    std::optional<RegistryErrorKind> read_fails;
    bool blocked;
  };
  // EnableLUA at 0 turns UAC off, and ConsentPromptBehaviorUser at 0 denies elevation to standard
  // users; either one blocks. The text "0", absent values, a missing key and a failed read all
  // count as not blocked.
  const Case cases[] = {
      {"UAC on, prompt allowed", {{"EnableLUA", dword(1)}, {"ConsentPromptBehaviorUser", dword(3)}}, true, {}, false},
      {"UAC off", {{"EnableLUA", dword(0)}}, true, {}, true},
      {"standard users refused", {{"EnableLUA", dword(1)}, {"ConsentPromptBehaviorUser", dword(0)}}, true, {}, true},
      {"EnableLUA as text 0", {{"EnableLUA", text("0")}}, true, {}, false},
      {"both absent", {}, true, {}, false},
      {"no key", {}, false, {}, false},
      {"unreadable", {{"EnableLUA", dword(0)}}, true, RegistryErrorKind::access_denied, false},
  };
  for (const Case& c : cases) {
    Tool tool;
    if (c.key_exists) tool.registry->keys[kUacKey] = c.values;
    tool.registry->read_fails = c.read_fails;
    EXPECT_EQ(_uac_elevation_blocked(*tool.host().registry), c.blocked) << c.name;
  }
}

TEST(Elevation, RelaunchesOnceOrExplains) {
  const std::string denied =
      "Administrator Required|Permission denied. This tool requires administrator privileges.\n\n"
      "Please right-click and select 'Run as administrator'.";
  const std::string blocked =
      "Administrator Required|This tool requires administrator privileges, but UAC is disabled or configured to "
      "block elevation for standard users on this machine.\n\nTo run this tool, either:\n"
      "  \u2022 Log in directly as an administrator, or\n  \u2022 Re-enable UAC and try again.";
  struct Case {
    const char* name;
    bool admin;
    std::vector<std::string> args;
    bool relaunch_starts;
    bool uac_blocks;
    ElevationOutcome outcome;
    std::vector<std::string> relaunches;
    std::vector<std::string> boxes;
  };
  // An administrator goes on whether or not the flag is there. Otherwise this process ends:
  // without the flag it tries one relaunch, passing just the flag and dropping its own arguments
  // such as --other x; with the flag it tries none, which stops an endless chain of relaunches. A
  // box appears when the relaunch fails or is not tried, and its text depends on the UAC setting.
  const Case cases[] = {
      {"admin", true, {}, true, false, ElevationOutcome::go_on, {}, {}},
      {"admin with the flag", true, {"--elevated-request"}, true, false, ElevationOutcome::go_on, {}, {}},
      {"prompt accepted",
       false,
       {"--other", "x"},
       true,
       false,
       ElevationOutcome::end_process,
       {"--elevated-request"},
       {}},
      {"prompt declined", false, {}, false, false, ElevationOutcome::end_process, {"--elevated-request"}, {denied}},
      {"elevation blocked", false, {}, false, true, ElevationOutcome::end_process, {"--elevated-request"}, {blocked}},
      {"relaunch still not admin",
       false,
       {"--elevated-request"},
       true,
       true,
       ElevationOutcome::end_process,
       {},
       {blocked}},
  };
  for (const Case& c : cases) {
    Tool tool;
    tool.facts->admin = c.admin;
    tool.facts->relaunch_starts = c.relaunch_starts;
    // ConsentPromptBehaviorUser stays absent, which does not block, so EnableLUA alone decides
    // which of the two texts is expected.
    tool.registry->keys[kUacKey]["EnableLUA"] = dword(c.uac_blocks ? 0 : 1);
    EXPECT_EQ(_handle_elevation(tool.host(), c.args), c.outcome) << c.name;
    EXPECT_EQ(tool.facts->relaunches, c.relaunches) << c.name;
    EXPECT_EQ(tool.facts->boxes, c.boxes) << c.name;
  }
}

}  // namespace
}  // namespace sorrel
