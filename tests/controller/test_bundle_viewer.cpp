// The viewer reads a bundle's text entries from the archive: the lines, filters and counts are
// those of the same file on disk, and the entries are choices named after their bundle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "controller/sorrel_support_tool_controller.h"
#include "report/bundle.h"
#include "support/environment_facts.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"
#include "support/zip_fixture.h"

namespace sorrel {
namespace {

using testing::EnvironmentOnly;
using testing::RecordingView;
using testing::TempDir;
using testing::ZipPart;

// Builds a log that mixes awkward input: a first line with no time, entries ended by CR LF, a
// stack line ended by LF alone after every fifth entry, and an invalid byte FF in every ninth.
// Adding 10 keeps each time part two digits wide; entry 125 is at 10:12:35 with level Warning. The
// times do not rise steadily: entry 49 is at 10:10:59, entry 50 at 10:10:10.
std::string product_log(std::size_t entries) {
  std::string text = "leading line with Keyword\r\n";
  const char* const levels[] = {"Info", "Warning", "Error", "Debug"};
  for (std::size_t i = 0; i < entries; ++i) {
    text += "03/14/24 " + std::to_string(10 + i / 3600 % 10) + ":" + std::to_string(10 + i / 60 % 50) + ":" +
            std::to_string(10 + i % 50) + " [1](2) [" + levels[i % 4] + "] entry " + std::to_string(i) +
            (i % 9 == 0 ? " keyword \xC3\xA9\xFF\r\n" : "\r\n");
    if (i % 5 == 0) text += "   at Stack.Frame()\n";
  }
  return text;
}

// Runs the real controller against a recording view, with the worker thread replaced by a direct
// call. A test therefore acts, drains the view, and then reads what was shown, with no waiting on
// threads.
class BundleViewer : public ::testing::Test {
 protected:
  BundleViewer() {
    // Points ProgramData into the temporary folder, so a lookup through these facts stays inside
    // the test.
    facts_->variables["ProgramData"] = (dir_.path() / "ProgramData").string();
    ControllerServices services;
    services.host.facts = facts_;
    controller_ = std::make_shared<SorrelSupportToolController>(view_->ports(), std::move(services));
    controller_->set_worker_starter([](std::function<void()> work) { work(); });
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    // Binary mode keeps line ends and raw bytes as given. The temporary stream closes at the end
    // of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  struct Seen {
    std::vector<std::string> lines;
    std::array<std::uint64_t, LOG_LEVEL_COUNT> counts{};
    bool operator==(const Seen&) const = default;
  };
  Seen filtered(const LogViewerView::Controls& controls) {
    view_->log_controls = controls;
    controller_->log_viewer().apply_log_filters();
    view_->drain();
    return {view_->shown_lines, view_->log_counts};
  }
  // Takes three views of the loaded log: no filter, errors alone, and a keyword with a start time.
  // The last controls stay set in the view afterwards, so a test that goes on must reset them.
  std::vector<Seen> all_filterings() {
    std::vector<Seen> seen;
    seen.push_back(filtered({}));
    LogViewerView::Controls errors;
    errors.levels.fill(false);
    errors.levels[static_cast<std::size_t>(LogLevel::error)] = true;
    seen.push_back(filtered(errors));
    LogViewerView::Controls keyword;
    keyword.keyword_text = "keyword";
    keyword.from_text = "03/14/24 10:20:00";
    seen.push_back(filtered(keyword));
    return seen;
  }

  TempDir dir_;
  std::shared_ptr<EnvironmentOnly> facts_ = std::make_shared<EnvironmentOnly>();
  std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
  // Declared last, so this reference is released first, while the view and the folder still exist.
  std::shared_ptr<SorrelSupportToolController> controller_;
};

TEST_F(BundleViewer, LinesFromABundleEqualThoseFromTheSameFileOnDisk) {
  const std::string log = product_log(40000);  // several blocks
  const std::string on_disk = write("Sorrel.Log", log);
  const std::string bundle_path = write("SorrelSupport2026-12-16-10-00-00.zip",
                                        testing::zip_of_parts({{"SorrelSupport.log", "x - Hostname: PC\r\n"},
                                                               {"Sorrel.Log", log},
                                                               {"application.evtx", "\x01"},
                                                               {"credprov.txt", "providers\r\n"}}));
  controller_->log_viewer().add_and_load_log(on_disk);
  view_->drain();
  const std::vector<Seen> from_file = all_filterings();
  // Equality alone would also hold for two empty results, so each filtering must show something.
  // The log has 48001 lines: 1 leading line, 40000 entries and 8000 stack lines.
  ASSERT_GT(from_file[0].lines.size(), 40000U);
  ASSERT_GT(from_file[1].lines.size(), 0U);
  ASSERT_GT(from_file[2].lines.size(), 0U);

  controller_->log_viewer().add_bundle_logs(bundle_path, report::Bundle::open(bundle_path));
  view_->drain();
  // The choice carries the bundle's name, which keeps it apart from the file of the same name on
  // disk. application.evtx is not offered, and the entry shown is the product log rather than the
  // first one in the archive.
  EXPECT_EQ(view_->log_choices,
            (std::vector<std::string>{"Sorrel.Log", "SorrelSupport.log (SorrelSupport2026-12-16-10-00-00.zip)",
                                      "Sorrel.Log (SorrelSupport2026-12-16-10-00-00.zip)",
                                      "credprov.txt (SorrelSupport2026-12-16-10-00-00.zip)"}));
  EXPECT_EQ(view_->log_choice_shown, "Sorrel.Log (SorrelSupport2026-12-16-10-00-00.zip)");
  EXPECT_EQ(all_filterings(), from_file);

  // The other entries read as text; following a bundle's entry reads nothing.
  view_->log_controls = {};
  controller_->log_viewer().on_log_file_selected("credprov.txt (SorrelSupport2026-12-16-10-00-00.zip)");
  view_->drain();
  EXPECT_EQ(view_->shown_lines, std::vector<std::string>{"providers"});
  controller_->log_viewer().set_log_follow(true);
  view_->drain();
  EXPECT_EQ(view_->shown_lines, std::vector<std::string>{"providers"});
}

TEST_F(BundleViewer, ABundleGoneOrChangedSinceItWasOpenedGivesOneErrorLine) {
  const std::string bundle_path =
      write("SorrelSupport-b.zip", testing::zip_of_parts({{"SorrelSupport.log", "s\r\n"}, {"Sorrel.Log", "a\r\n"}}));
  // The entry list is read while the archive still exists; reading an entry's text later goes back
  // to the file by its path and fails.
  const report::Bundle bundle = report::Bundle::open(bundle_path);
  std::filesystem::remove(bundle_path);
  controller_->log_viewer().add_bundle_logs(bundle_path, bundle);
  view_->drain();
  ASSERT_EQ(view_->shown_lines.size(), 1U);
  EXPECT_EQ(view_->shown_lines[0].rfind("[ERROR reading log] SorrelSupport-b.zip: ", 0), 0U) << view_->shown_lines[0];

  write("SorrelSupport-b.zip", "not a zip any more");
  controller_->log_viewer().on_log_file_selected("Sorrel.Log (SorrelSupport-b.zip)");
  view_->drain();
  EXPECT_EQ(view_->shown_lines,
            std::vector<std::string>{
                "[ERROR reading log] SorrelSupport-b.zip: not a readable ZIP archive (Not a zip archive)"});
}

TEST_F(BundleViewer, ABadBundleGivesOneMessageAndChangesNothing) {
  const std::string good = write("SorrelSupport-good.zip",
                                 testing::zip_of_parts({{"SorrelSupport.log", "s\r\n"}, {"Sorrel.Log", "kept\r\n"}}));
  // This bundle is the state that the failures below must leave untouched.
  ASSERT_TRUE(controller_->log_viewer().open_bundle(good));
  view_->drain();
  const std::vector<std::string> choices = view_->log_choices;
  struct Case {
    std::string file, bytes, message;
  };
  // The first message ends at the bracket, which leaves the wording of the reason inside it open.
  // The second bundle is a readable archive that lacks the one entry a bundle must hold.
  const std::vector<Case> cases{
      {"SorrelSupport-text.zip", "hello",
       "Cannot open the bundle 'SorrelSupport-text.zip': not a readable ZIP archive ("},
      {"SorrelSupport-other.zip", testing::zip_of("notes.txt", "n", 0),
       "Cannot open the bundle 'SorrelSupport-other.zip': holds no SorrelSupport.log"},
  };
  for (const Case& c : cases) {
    view_->log_feedback.clear();
    EXPECT_FALSE(controller_->log_viewer().open_bundle(write(c.file, c.bytes)));
    view_->drain();
    ASSERT_EQ(view_->log_feedback.size(), 1U) << c.file;
    EXPECT_EQ(view_->log_feedback[0].rfind(c.message, 0), 0U) << view_->log_feedback[0];
    EXPECT_EQ(view_->log_choices, choices);
    EXPECT_EQ(view_->shown_lines, std::vector<std::string>{"kept"});
  }
  view_->log_feedback.clear();
  EXPECT_FALSE(controller_->log_viewer().open_bundle((dir_.path() / "missing.zip").string()));
  view_->drain();
  EXPECT_EQ(view_->log_feedback.size(), 1U);
}

}  // namespace
}  // namespace sorrel
