// The window with none of the added controls used: it keeps nothing between starts, closes during
// a run without touching the run, and the added controls and notes stand beside the written ones
// without moving them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>

#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "layout_checks.h"
#include "support/collection_fakes.h"
#include "support/temp_dir.h"
#include "ui/log_view/log_text_view.h"
#include "ui/log_view/log_timeline_strip.h"
#include "ui/tabs/summary_tab.h"
#include "ui/widgets/elided_label.h"
#include "window_fixture.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using testing::run_posted;
using testing::TempDir;

// Three entries with a time stamp and one indented line without one. The tests count every
// physical line, so loading this text shows "4 lines", not 3.
const char* const SAMPLE_LOG =
    "03/14/24 09:00:00 [1](2) [Info] started\n"
    "03/14/24 09:00:04 [1](2) [Error] request failed\n"
    "   at Client.Send()\n"
    "03/15/24 17:45:30 [1](2) [Debug] last entry\n";

// Binary mode keeps "\n" and "\r\n" exactly as given on every platform. The stream is a temporary,
// so the file is flushed and closed before the path is returned, and a caller can load it at once.
std::string write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Every file below `folder`, with its size.
std::map<std::string, std::uintmax_t> files_below(const fs::path& folder) {
  std::map<std::string, std::uintmax_t> files;
  std::error_code error;
  // With the error code, a folder that does not exist gives an empty map instead of an exception.
  for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
    // Subfolders are entered too, with size 0, so an empty map means that not even a folder was
    // created. Keys use forward slashes on every platform, such as "run/Sorrel.Log".
    files[entry.path().lexically_relative(folder).generic_string()] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

// The settings of this test in a folder of its own, for every format and scope Qt offers.
struct FreshSettingsFolder {
  TempDir dir;
  // The paths are set for the whole process and reach only QSettings objects made afterwards, so
  // this object has to exist before the window under test does.
  FreshSettingsFolder() {
    const QString path = QString::fromStdString(dir.path().string());
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, path);
      QSettings::setPath(format, QSettings::SystemScope, path);
    }
  }
};

TEST(NoSettings, AFreshSettingsFolderStaysEmptyAfterStartUseAndClose) {
  FreshSettingsFolder settings;
  // The folder chosen as output lives apart from the settings folder; inside it, it would count as
  // something the window had written.
  TempDir kept;
  const std::string folder = (kept.path() / "cases").string();
  fs::create_directories(folder);
  {
    // The inner scope destroys the window before the folder is inspected, so anything saved on
    // close or on destruction is counted as well.
    testing::ControlledWindow window;
    window.shown.window->set_recorder(std::make_shared<ReproductionRecorder>(window.controller));
    EXPECT_EQ(window.tab.log_file_dropdown->count(), 1);
    EXPECT_EQ(window.tab.log_file_dropdown->itemText(0), "(none)");
    EXPECT_EQ(window.tab.log_file_var(), "");
    window.shown.window->resize(900, 640);
    window.shown.window->move(120, 90);
    // Stands in for the folder dialog, which would otherwise wait for a user, and answers with the
    // prepared folder.
    window.shown.tab.folder_dialog = [&](const std::string&) { return std::optional(folder); };
    window.shown.tab.browse_btn->click();
    EXPECT_EQ(window.shown.tab.output_path->text().toStdString(), folder);
    window.show_log_viewer();
    window.browse(write_file(window.dir.path() / "kept.log", SAMPLE_LOG));
    EXPECT_EQ(window.tab.lv_line_count->text(), "4 lines");
    EXPECT_TRUE(window.shown.window->close());
  }
  EXPECT_TRUE(files_below(settings.dir.path()).empty()) << "the window wrote settings of its own";

  // What another start (with remembering asked for) left in the user's settings is not read either.
  {
    // QSettings writes its pending values when it is destroyed, so the block has to end before the
    // files are looked for.
    QSettings left;
    left.setValue("collect/output_folder", QString::fromStdString(folder));
    left.setValue("window/geometry", QByteArray("not a geometry"));
  }
  // Shows that the planted values really landed in this folder. Without this, the checks below
  // would pass even if there were nothing to read.
  ASSERT_FALSE(files_below(settings.dir.path()).empty());
  testing::ControlledWindow next;
  // The default size and output folder show that neither planted key took effect.
  EXPECT_EQ(next.shown.window->size(), QSize(1000, 700));
  EXPECT_EQ(next.shown.tab.output_path->text(), "/data/Sorrel Security");
  EXPECT_EQ(next.tab.log_file_dropdown->itemText(0), "(none)");
}

// Probes with no answers of their own; the log gatherer writes its merged log, then waits for `gate`.
class WaitingGatherer : public LogGathererInterface {
 public:
  // Has to be given a valid future before a run starts, because waiting on an empty one is
  // undefined. RunningWindow does this in its constructor.
  std::shared_future<void> gate;
  LogCopyResult copy_sorrel_logs(const std::string& run_folder, const CollectionParams&,
                                 const LineSink& log) const override {
    // Written before the wait, so a test that sees this file knows the run is under way and cannot
    // get past the gate until the test opens it.
    write_file(fs::path(run_folder) / "Sorrel.Log", "03/14/24 09:00:00 [1](2) [Info] merged\r\n");
    log("  Copied: sorrel.log");
    // Blocks the thread that runs the collection until the promise behind the gate is fulfilled.
    gate.wait();
    return true;
  }
  std::pair<bool, bool> export_event_logs(const std::string&, const CollectionParams&, const LineSink&) const override {
    return {false, false};
  }
};

// The writer writes nothing and names an archive.
class FileWriter : public testing::FakeWriter {
 public:
  // Only builds a path below the parent folder; no file appears there, so a folder comparison sees
  // nothing from this step.
  std::string create_zip(const std::string&, const std::string& parent) const override {
    return (fs::path(parent) / "SorrelSupport20231114.zip").string();
  }
};

// A window wired to a real controller whose run stops halfway, at the gate. Members are destroyed
// in reverse order: the controller goes before the window, and the temporary folder goes last,
// once nothing uses it.
struct RunningWindow {
  TempDir dir;
  testing::ShownWindow shown;
  std::promise<void> open_gate;
  std::shared_ptr<WaitingGatherer> gatherer = std::make_shared<WaitingGatherer>();
  std::shared_ptr<SorrelSupportToolController> controller;
  // Only named here, not created, so code that looks into it has to cope with a folder that does
  // not exist yet.
  fs::path output = dir.path() / "out";

  RunningWindow() {
    // A promise gives out its future only once; share() turns it into one that can be copied into
    // the gatherer.
    gatherer->gate = open_gate.get_future().share();
    ControllerServices services;
    services.probes = std::make_shared<testing::FakeProbes>();
    services.gatherer = gatherer;
    services.writer = std::make_shared<FileWriter>();
    controller = std::make_shared<SorrelSupportToolController>(shown.window->ports(), services);
    // The window gets a plain pointer, while the shared pointer in this struct keeps the
    // controller alive.
    shown.window->set_controller(controller.get());
    shown.tab.output_path->setText(QString::fromStdString(output.string()));
    shown.tab.export_app_logs->setChecked(false);
    shown.tab.export_sec_logs->setChecked(false);
  }
  ~RunningWindow() {
    // Lets a held worker end before the folders go.
    try {
      // Throws when the test has already opened the gate, since a promise can be set only once.
      // The catch makes both cases end the same way.
      open_gate.set_value();
    } catch (const std::future_error&) {
    }
    (void)QTest::qWaitFor([this] { return shown.tab.collect_btn->isEnabled(); }, 30000);
    // Runs callbacks still queued while the window and the controller they may refer to exist.
    run_posted();
  }
  // Presses "Collect Diagnostics" and waits until the run has written its merged log.
  fs::path start_and_wait_for_the_merged_log() {
    // Puts the keyboard focus on the button that the run is about to disable, which is the
    // starting point for the later check of where focus goes.
    shown.tab.collect_btn->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(shown.tab.collect_btn, Qt::LeftButton);
    fs::path run_folder;
    // Polls while handling events, so the window stays live during the wait. On a timeout the
    // returned path is empty, which a caller can test for.
    const bool written = QTest::qWaitFor(
        [&] {
          // The output folder may not exist on the first polls; the error code turns that into
          // "nothing found yet".
          std::error_code error;
          for (const auto& entry : fs::directory_iterator(output, error)) {
            if (fs::exists(entry.path() / "Sorrel.Log", error)) run_folder = entry.path();
          }
          return !run_folder.empty();
        },
        30000);
    EXPECT_TRUE(written);
    run_posted();
    return run_folder;
  }
};

TEST(ClosingDuringACollection, EndsWithoutWaitingAndLeavesTheRunFolderAsItWas) {
  RunningWindow window;
  const fs::path run_folder = window.start_and_wait_for_the_merged_log();
  ASSERT_FALSE(run_folder.empty());
  // Taken while the worker is held at the gate, so whatever differs later comes from closing and
  // not from the run going on.
  const auto before = files_below(window.output);
  // Makes sure the snapshot holds the merged log; two empty snapshots would also compare equal.
  ASSERT_EQ(before.count(run_folder.filename().string() + "/Sorrel.Log"), 1u);

  EXPECT_TRUE(window.shown.window->close()) << "the window closes at once, asking nothing";
  EXPECT_FALSE(window.shown.window->isVisible());
  // Leaves time for a late write or a queued callback set off by closing to show itself before the
  // folders are compared.
  QTest::qWait(300);
  run_posted();
  EXPECT_EQ(files_below(window.output), before) << "closing changed what the run had written";
  // The gate is still shut here, so an enabled button would mean the run had been ended or given
  // up. The fixture's destructor opens the gate afterwards.
  EXPECT_FALSE(window.shown.tab.collect_btn->isEnabled()) << "the worker was not waited for";
}

TEST(LockedLooksLocked, DuringACollectionOnlyTheCollectButtonWaitsAndFocusMovesOnAfter) {
  RunningWindow window;
  CollectTab& tab = window.shown.tab;
  window.start_and_wait_for_the_merged_log();
  EXPECT_FALSE(tab.collect_btn->isEnabled());
  // The controls have different widget types, so the list type is spelled out to convert each one
  // to QWidget*.
  for (QWidget* control : std::initializer_list<QWidget*>{
           tab.output_path, tab.browse_btn, tab.time_value, tab.time_unit_var, tab.collect_sorrel_logs,
           tab.export_app_logs, tab.export_sec_logs, tab.export_tls, tab.loglevel_info, tab.loglevel_debug,
           tab.loglevel_trace, tab.rename_btn, tab.results_text}) {
    EXPECT_TRUE(control->isEnabled()) << testing::describe(control).toStdString();
  }
  EXPECT_FALSE(tab.results_text->isReadOnly()) << "the results box stays editable";
  QTest::keyClicks(tab.results_text, "typed");
  EXPECT_TRUE(tab.results_text->toPlainText().contains("typed"));

  // From here the run can finish; the destructor's second attempt to open the gate is caught
  // there.
  window.open_gate.set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab.collect_btn->isEnabled(); }, 30000));
  run_posted();
  // Checked first because a hidden button cannot hold the focus, and the next check would then
  // fail for a less obvious reason.
  ASSERT_TRUE(tab.view_summary_btn->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), tab.view_summary_btn) << "focus goes to the next useful control";
}

TEST(TheBands, AtTheDefaultSizeEachStandsAsOneBandInItsOrderAndTheAddedRowNeverReflows) {
  testing::ControlledWindow window;
  window.show_log_viewer();
  QApplication::processEvents();
  ASSERT_EQ(window.shown.window->size(), QSize(1000, 700));
  LogViewerTab& tab = window.tab;
  QWidget* page = window.shown.window->log_viewer_page;
  // Controls may have different parents, so their places are mapped to the page before they are
  // compared.
  const auto rect_of = [page](QWidget* widget) { return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()); };
  struct Band {
    const char* name;
    std::vector<QWidget*> controls;
  };
  // Bands are listed from top to bottom and controls from left to right. The checks below rely on
  // both orders, and the added row has to stay last because it is fetched with back().
  const std::vector<Band> bands = {
      {"file", {tab.log_file_dropdown, tab.browse_btn, tab.load_current_btn}},
      {"levels",
       {tab.lv_show_info, tab.lv_show_debug, tab.lv_show_warning, tab.lv_show_trace, tab.lv_show_error,
        tab.lv_show_other}},
      {"search",
       {tab.lv_from_entry, tab.from_picker_btn, tab.lv_to_entry, tab.to_picker_btn, tab.lv_keyword_entry, tab.apply_btn,
        tab.clear_btn}},
      {"stats", {tab.lv_line_count, tab.bottom_btn, tab.top_btn, tab.export_btn, tab.copy_btn}},
      {"added",
       {tab.lv_goto_entry, tab.goto_btn, tab.prev_problem_btn, tab.next_problem_btn, tab.lv_include_warnings,
        tab.follow_btn}},
  };
  const auto check_bands = [&](const char* when) {
    int above = -1;
    for (const Band& band : bands) {
      // One line: a horizontal line crosses every control of the band; left to right in order.
      int top = -1;
      // Larger than any coordinate on the page, so the first control's bottom edge replaces it.
      int bottom = 1 << 20;
      int left = -1;
      for (QWidget* control : band.controls) {
        const QRect rect = rect_of(control);
        // Keeps the strip of rows shared by all controls so far. Controls at rows 10 to 33 and 12
        // to 31 share 12 to 31; one that wrapped to 40 to 63 would raise top to 40, above bottom
        // 31, and fail.
        top = std::max(top, rect.top());
        bottom = std::min(bottom, rect.bottom());
        EXPECT_GT(rect.left(), left) << band.name << " " << testing::describe(control).toStdString() << " " << when;
        left = rect.left();
      }
      EXPECT_LE(top, bottom) << band.name << " wraps " << when;
      EXPECT_GT(top, above) << band.name << " is not below the band before it " << when;
      // The next band is measured against the shared strip's lower end, which is the highest
      // bottom edge in this band and not the lowest.
      above = bottom;
    }
    EXPECT_GT(rect_of(tab.lv_textbox).top(), above) << when;
  };
  check_bands("before a load");

  // The Part's copy buttons stand at the right edge; the timeline shares the added row.
  EXPECT_EQ(tab.lv_timeline->parentWidget(), tab.follow_btn->parentWidget());
  // Height and position are noted before the load, because the timeline becomes part of the
  // comparison only once a log is there.
  const int text_height = tab.lv_textbox->height();
  const QRect follow_at = rect_of(tab.follow_btn);
  window.browse(write_file(window.dir.path() / "sample.log", SAMPLE_LOG));
  QApplication::processEvents();
  EXPECT_TRUE(tab.lv_timeline->isVisible());
  EXPECT_EQ(tab.lv_textbox->height(), text_height) << "the timeline took the text area's room";
  EXPECT_EQ(rect_of(tab.follow_btn), follow_at);
  check_bands("with a log loaded");
  EXPECT_GE(text_height, 300);

  // At the minimum size the added row still holds its controls on one line.
  window.shown.window->resize(800, 600);
  QApplication::processEvents();
  const Band& added = bands.back();
  const int line = rect_of(added.controls.front()).center().y();
  for (QWidget* control : added.controls) {
    // The x value is the control's own centre, so only the height decides: the centre line of the
    // first control has to cross every other one.
    EXPECT_TRUE(rect_of(control).contains(QPoint(rect_of(control).center().x(), line)))
        << testing::describe(control).toStdString();
  }
  EXPECT_GE(tab.lv_timeline->width(), 60);
}

TEST(Notes, StandInOneFixedPlaceMoveNoControlAndGoWhenNoLongerTrue) {
  testing::ControlledWindow window;
  window.show_log_viewer();
  LogViewerTab& tab = window.tab;
  window.browse(write_file(window.dir.path() / "sample.log", SAMPLE_LOG));
  QApplication::processEvents();
  QWidget* page = window.shown.window->log_viewer_page;
  // Takes the place and size of every visible widget on the page except the note itself. A widget
  // that appears or disappears changes the length of the list, so that fails the comparison too.
  const auto places = [&] {
    std::vector<QRect> rects;
    for (QWidget* control : page->findChildren<QWidget*>()) {
      if (control == tab.lv_feedback || !control->isVisible()) continue;
      rects.emplace_back(control->mapTo(page, QPoint(0, 0)), control->size());
    }
    return rects;
  };
  const std::vector<QRect> without = places();
  const QRect note_at(tab.lv_feedback->mapTo(page, QPoint(0, 0)), tab.lv_feedback->size());
  // Notes from short to very long; the last would push its neighbours aside or grow the row if the
  // label took its size from its text.
  for (const char* note : {"Copied 1 line", "Wrapped to the first error",
                           "Exported 812,345 lines to /home/support/cases/4711/a/very/long/folder/name/that/goes/on/"
                           "sorrel_filtered_20261216_011500.log"}) {
    tab.show_log_feedback(note);
    QApplication::processEvents();
    EXPECT_EQ(places(), without) << note;
    EXPECT_EQ(QRect(tab.lv_feedback->mapTo(page, QPoint(0, 0)), tab.lv_feedback->size()), note_at) << note;
  }

  // An action's note goes with the next filter, the next file and the next action.
  const auto target = window.dir.path() / "out.log";
  tab.export_file_dialog = [&](const std::string&) { return std::optional(target.string()); };
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"another filter", [&] { tab.lv_show_debug->click(); }},
      {"another file", [&] { window.browse(write_file(window.dir.path() / "other.log", SAMPLE_LOG)); }},
      {"the next action", [&] { tab.next_problem_btn->click(); }},
  };
  for (const Case& c : cases) {
    // Each round first puts up a fresh "Copied " note, since the round before has removed the last
    // one. The rounds share one window, so filter and file changes carry over.
    tab.copy_btn->click();
    run_posted();
    ASSERT_TRUE(tab.lv_feedback->text().startsWith("Copied ")) << c.what;
    c.act();
    run_posted();
    // Only the old note has to be gone; the action may have put its own note in the same place.
    EXPECT_FALSE(tab.lv_feedback->text().startsWith("Copied ")) << c.what;
  }
}

TEST(Loading, CopyExportAndFiltersWaitForTheLoadAndANotFoundTextStays) {
  testing::ControlledWindow window;
  window.show_log_viewer();
  LogViewerTab& tab = window.tab;
  window.browse(write_file(window.dir.path() / "first.log", SAMPLE_LOG));
  ASSERT_EQ(tab.lv_line_count->text(), "4 lines");

  std::deque<std::function<void()>> workers;
  // Replaced after the first load, which ran as usual. From here a load stays in the queue until
  // the test runs it, so "while loading" lasts as long as needed.
  window.controller->set_worker_starter([&](std::function<void()> work) { workers.push_back(std::move(work)); });
  const auto run_workers = [&] {
    while (!workers.empty()) {
      // Taken off the queue before it runs, so work that queues more work does not disturb it.
      // Posted results are handled after each one, and the loop picks up whatever they add.
      auto work = std::move(workers.front());
      workers.pop_front();
      work();
      run_posted();
    }
  };
  const std::string second = "03/16/24 10:00:00 [1](2) [Warning] second file\n";
  window.browse(write_file(window.dir.path() / "second.log", second));
  ASSERT_EQ(workers.size(), 1u) << "the load is under way";
  QWidget* const waiting[] = {tab.copy_btn, tab.export_btn, tab.apply_btn, tab.clear_btn, tab.lv_show_info};
  for (QWidget* control : waiting) EXPECT_FALSE(control->isEnabled()) << testing::describe(control).toStdString();

  QApplication::clipboard()->setText("before");
  // Called on the controller directly, because disabled buttons would swallow a click. This tests
  // that the actions themselves hold back during a load.
  window.controller->log_viewer().copy_filtered_to_clipboard();
  window.controller->log_viewer().export_filtered_log();
  window.controller->log_viewer().apply_log_filters();
  EXPECT_EQ(workers.size(), 1u) << "nothing acted on the file loaded before";
  run_workers();
  // Checked after the load has finished, so the copy was neither carried out on the old lines nor
  // postponed until the new ones arrived.
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_EQ(tab.lv_line_count->text(), "1 lines");
  for (QWidget* control : waiting) EXPECT_TRUE(control->isEnabled()) << testing::describe(control).toStdString();

  // "Load Current Sorrel Log" finds nothing while another load runs: its text stays.
  window.browse(write_file(window.dir.path() / "third.log", SAMPLE_LOG));
  ASSERT_EQ(workers.size(), 1u);
  // Clicked while the load of third.log is held back. That load then runs to its end, yet may
  // replace neither the "not found" text nor the name second.log.
  tab.load_current_btn->click();
  run_workers();
  EXPECT_TRUE(tab.lv_textbox->text().startsWith("Sorrel log not found at:")) << tab.lv_textbox->text().toStdString();
  EXPECT_EQ(tab.log_file_var(), "second.log") << "the drop-down names the file whose lines are kept";
  for (QWidget* control : waiting) EXPECT_TRUE(control->isEnabled()) << testing::describe(control).toStdString();
}

TEST(SmallThings, ExportOpensBesideTheLogAndRedactMarksTheEventLogsLeftOut) {
  testing::ControlledWindow window;
  window.show_log_viewer();
  const fs::path folder = window.dir.path() / "case 4711";
  fs::create_directories(folder);
  window.browse(write_file(folder / "sorrel.log", SAMPLE_LOG));
  std::string initial;
  // Records the suggested path and returns no value, as a cancelled dialog would, so the
  // suggestion can be checked without choosing a target.
  window.tab.export_file_dialog = [&](const std::string& name) {
    initial = name;
    return std::optional<std::string>();
  };
  window.tab.export_btn->click();
  EXPECT_EQ(fs::path(initial).parent_path(), folder);
  EXPECT_TRUE(fs::path(initial).filename().string().rfind("sorrel_filtered_", 0) == 0) << initial;

  CollectTab& tab = window.shown.tab;
  // On first, then off, so the second round proves that the boxes and their tool tips come back.
  for (const bool redact : {true, false}) {
    tab.redact_personal_data->setChecked(redact);
    for (QCheckBox* box : {tab.export_app_logs, tab.export_sec_logs}) {
      EXPECT_EQ(box->isEnabled(), !redact) << box->text().toStdString();
      EXPECT_EQ(box->toolTip().contains("Left out"), redact) << box->text().toStdString();
    }
  }
}

TEST(SmallThings, SummaryHeadersStandOverTheirCellsAndGuidsStayWhole) {
  testing::ControlledWindow window;
  // The tab is made on request, so this has to come before summary_tab is dereferenced.
  window.shown.window->ensure_summary_tab();
  SummaryTab& tab = *window.shown.window->summary_tab;
  const std::string guid = "{60B78E88-EAD8-445C-9CFD-0B87F74EA6CD}";
  // The name is long on purpose: it competes with the GUID for the width of the row, and the GUID
  // has to win.
  const Value provider = {
      {"guid", guid}, {"name", "Contoso Enterprise Smart Card And Biometric Credential Provider For Remote Sessions"}};
  tab.render_cred_providers({{"cred_providers",
                              {{"total", 1},
                               {"filters", 0},
                               {"conflicts", Value::array()},
                               {"all_providers", Value::array({provider})},
                               {"all_filters", Value::array()}}}});
  QApplication::processEvents();
  QWidget* content = tab.content_frame->widget();
  QFrame* header = content->findChild<QFrame*>("tableHeader");
  ASSERT_NE(header, nullptr);
  const QList<QLabel*> titles = header->findChildren<QLabel*>();
  const QList<QLabel*> cells = content->findChildren<QLabel*>("tableCell");
  ASSERT_EQ(titles.size(), 2);
  ASSERT_GE(cells.size(), 2);
  // The first two cells are the only provider's row, name first and GUID second, so each title is
  // compared with the cell below it.
  for (qsizetype column = 0; column < 2; ++column) {
    EXPECT_EQ(titles[column]->mapTo(content, QPoint(0, 0)).x(), cells[column]->mapTo(content, QPoint(0, 0)).x());
    EXPECT_EQ(titles[column]->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  }
  auto* guid_cell = qobject_cast<ElidedLabel*>(cells[1]);
  ASSERT_NE(guid_cell, nullptr);
  EXPECT_EQ(guid_cell->text().toStdString(), guid);
  EXPECT_FALSE(guid_cell->is_elided()) << "the GUID is cut at the default size";
}

// A drop-down's arrow is drawn inside its rounded border: just inside the border, beside and under
// the arrow, is the field's own light background, where the style's raised arrow box once drew a
// dark frame over the border's corner.
TEST(SmallThings, DropDownArrowsLeaveTheRoundedBorderWhole) {
  testing::ControlledWindow window;
  window.shown.window->resize(1000, 700);
  window.show_log_viewer();
  // The grey value of the border colour is (151*11 + 157*16 + 162*5) / 32 = 155; both counts below
  // use it as their limit.
  const int border_grey = qGray(QColor("#979da2").rgb());
  for (QComboBox* combo : {window.shown.tab.time_unit_var, window.tab.log_file_dropdown}) {
    SCOPED_TRACE(testing::describe(combo).toStdString());
    // A focused field may be drawn differently, which would disturb the pixel counts.
    combo->clearFocus();
    const QImage image = combo->grab().toImage();
    const int width = image.width();
    const int height = image.height();
    int dark = 0;
    const auto check = [&](int x, int y) { dark += qGray(image.pixel(x, y)) <= border_grey ? 1 : 0; };
    // Six pixels are left out at each end so that the rounded corners, where the border itself
    // curves inwards, are not counted.
    for (int y = 6; y < height - 6; ++y) check(width - 3, y);           // the column inside the right border
    for (int x = width - 30; x < width - 6; ++x) check(x, height - 3);  // the row above the bottom border
    EXPECT_EQ(dark, 0) << "pixels inside the border beside the arrow as dark as the border or darker";
    int arrow = 0;
    for (int y = 4; y < height - 4; ++y) {
      // The counterpart to the check above: a field with no arrow would have no dark pixels beside
      // it either. Here only pixels strictly darker than the border count, and at least ten are
      // needed.
      for (int x = width - 24; x < width - 4; ++x) arrow += qGray(image.pixel(x, y)) < border_grey ? 1 : 0;
    }
    EXPECT_GE(arrow, 10) << "no arrow drawn";
  }
}
}  // namespace
}  // namespace sorrel
