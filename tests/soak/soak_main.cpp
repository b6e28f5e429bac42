// Long-run health: drives the controller through collections, repairs, log loads, filters, exports,
// clipboard copies and a followed log on copies of simulated computers for a given time, sampling the process's
// open file descriptors, threads and resident memory after every round. Fails when any of them
// ends above its start by more than a small allowance (the start taken after a few warm-up rounds).
// Usage: SorrelSoak SECONDS MACHINE_DIR... [--samples FILE.csv]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/terminal_view.h"
#include "controller/sorrel_support_tool_controller.h"
#include "platform/host.h"

namespace {

namespace fs = std::filesystem;

// One measurement taken after a round, with the time counted from the start of the run.
struct Sample {
  double seconds = 0;
  long fds = 0;
  long threads = 0;
  long rss_kib = 0;
};

// Reads one number from the process status. For "VmRSS:   5120 kB" the text after the colon goes
// to stol, which skips the blanks and stops at the unit, giving 5120. Returns -1 when no line has
// that name.
long status_field(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

Sample sample(std::chrono::steady_clock::time_point start) {
  Sample s;
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The iterator's own descriptor is counted as well. It is there in every sample, so it cancels
  // out when two samples are compared.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++s.fds;
  s.threads = status_field("Threads");
  s.rss_kib = status_field("VmRSS");
  return s;
}

// The headless view with a Summary that draws nothing, a viewer whose filters change from round to
// round, and an export target.
class SoakView : public sorrel::TerminalView, public sorrel::SummaryView, public sorrel::LogViewerView {
 public:
  // Both streams of the terminal view are the same sink, which the main loop empties after each
  // round.
  SoakView(std::ostream& sink, fs::path export_file)
      : TerminalView(sink, sink, false, sorrel::CollectionParams{}), export_file_(std::move(export_file)) {}

  sorrel::CollectionParams collection_options() const override { return options; }
  // Stored in the options that collection_options hands out, so the path must be set before a
  // collection is started.
  void set_output_path(const std::string& path) override { options.output_path = path; }

  void ensure_summary_tab() override {}
  void add_summary_tab() override {}
  void set_bt_action_status(const std::string&) override {}
  void set_conn_action_status(const std::string&) override {}
  void show_summary_placeholder() override {}
  void render_section(const std::string&, const sorrel::Value&, const sorrel::SummaryContext&) override {}

  // Picks one of four filters from round: none, a keyword, a choice of levels, or a date range
  // with a keyword. The range has a two-digit year at one end and a four-digit year at the other,
  // so both forms are parsed.
  Controls controls() const override {
    Controls controls;
    switch (round % 4) {
      case 0: break;
      case 1: controls.keyword_text = "error"; break;
      case 2: controls.levels = {false, true, true, true, true, false}; break;
      case 3:
        controls.from_text = "01/01/20";
        controls.to_text = "12/31/2030";
        controls.keyword_text = "sorrel";
        break;
    }
    return controls;
  }
  // Gives the same path each time, so exports do not pile up as new files.
  std::optional<std::string> choose_export_file(const std::string&) override { return export_file_.string(); }
  void render_log_lines(const sorrel::ShownLogLines& lines, std::size_t, const std::string&) override {
    shown_lines = lines.size();
  }
  // The list has to be all the lines shown, not just the added ones, for the count of followed
  // lines in run_round to come out right.
  void extend_log_lines(const sorrel::ShownLogLines& lines, std::size_t) override { shown_lines = lines.size(); }
  void set_log_file_choices(const std::vector<std::string>&, const std::string&) override {}
  void show_log_preview(const sorrel::ShownLogLines&, const std::string&) override {}
  void update_level_summary(const std::array<std::uint64_t, sorrel::LOG_LEVEL_COUNT>&) override {}
  void show_log_timeline(std::shared_ptr<const sorrel::LogTimeline>) override {}
  void reset_log_filters() override {}
  void show_log_text(const std::string&) override {}
  void append_log_text(const std::string&) override {}
  void show_log_progress(const std::string&, double) override {}
  void show_log_feedback(const std::string&) override {}
  void go_to_row(std::size_t) override {}
  void mark_goto_entry(bool) override {}
  void show_follow(bool) override {}
  std::optional<std::string> choose_log_file(const std::string&) override { return std::nullopt; }
  void post_clipboard_text(std::string, std::string) override {}

  sorrel::CollectionParams options;
  // Selects the filter in controls. run_round also sets it to 0 through 3 to step through all of
  // them.
  int round = 0;
  std::size_t shown_lines = 0;

 private:
  fs::path export_file_;
};

fs::path product_log(const fs::path& machine) { return machine / "ProgramData" / "Sorrel Security" / "sorrel.log"; }

// One round on one computer: a collection, the three repairs, the log level read and written, the
// product log loaded, filtered, exported and copied, and a copy of it followed.
void run_round(const fs::path& machine, const fs::path& output, SoakView& view_state,
               const std::shared_ptr<SoakView>& view, int round) {
  // Host, tools and controller are built anew each round and dropped at its end, so whatever they
  // fail to release shows up as growth from round to round.
  sorrel::platform::Host host = sorrel::platform::make_simulated_host(machine.string());
  sorrel::ToolPaths tools = sorrel::resolve_tool_paths(*host.facts);
  // One view object fills all three view roles, and view_state refers to that same object.
  auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
      sorrel::ViewPorts{std::make_shared<sorrel::ImmediatePoster>(), view, view, view},
      sorrel::make_services(std::move(host), std::move(tools)));
  // Runs the work inside the call that starts it, so a step handed to this starter is finished
  // before the next one begins.
  controller->set_worker_starter([](std::function<void()> work) { work(); });
  view_state.round = round;
  view->set_output_path(output.string());
  const auto outcome = controller->collect().run_collection();
  // Ends the whole run: main catches the exception, removes the work folder and returns 1.
  if (!outcome.complete()) throw std::runtime_error("a collection did not complete: " + outcome.error);
  controller->summary()._restart_bt_service_thread();
  controller->summary()._recheck_bt_status_thread();
  controller->summary()._recheck_connectivity_thread();
  controller->collect().refresh_loglevel_status();
  controller->collect().set_log_level();
  // Machines without a product log skip the viewer part and still count as a round.
  if (fs::exists(product_log(machine))) {
    controller->log_viewer().add_and_load_log(product_log(machine).string());
    for (int filter = 0; filter < 4; ++filter) {
      view_state.round = filter;
      controller->log_viewer().apply_log_filters();
    }
    // The loop above leaves filter 3 applied, so the export and the copy work under the date range
    // and keyword.
    controller->log_viewer().export_filtered_log();
    controller->log_viewer().copy_filtered_to_clipboard();
    // A copy of it followed while lines are appended, then set aside and started again.
    const fs::path followed = output / "followed.log";
    fs::copy_file(product_log(machine), followed, fs::copy_options::overwrite_existing);
    view_state.round = 0;  // no filter: every appended line shows
    controller->log_viewer().add_and_load_log(followed.string());
    // The baseline for the check below: with 120 lines loaded, 125 must show after the five
    // appends.
    const std::size_t loaded_lines = view_state.shown_lines;
    controller->log_viewer().set_log_follow(true);
    for (int step = 0; step < 5; ++step) {
      // The stream is a temporary that closes at the end of this statement, so the line is in the
      // file before the viewer looks for it.
      std::ofstream(followed, std::ios::binary | std::ios::app)
          << "12/16/26 10:00:0" << step << " [1](2) [Error] soak step " << step << "\n";
      controller->log_viewer().check_followed_log();
    }
    if (view_state.shown_lines != loaded_lines + 5) throw std::runtime_error("the followed lines did not all show");
    // Emptying the file makes it shorter than what was already read, so the follower has to cope
    // with a log that starts over.
    fs::resize_file(followed, 0);
    controller->log_viewer().check_followed_log();
    controller->log_viewer().set_log_follow(false);
  }
  // Empties the output so that one round's files do not burden the next. The folder must be made
  // again, because the next round copies its followed log into it.
  fs::remove_all(output);
  fs::create_directories(output);
}

}  // namespace

// Returns 0 when healthy, 1 when a round failed or a resource grew too much, and 2 for wrong
// usage.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path samples_file;
  // The option and its value are taken out first, so what remains is the seconds followed by the
  // machine folders. The value is copied before erase makes the iterator invalid.
  if (const auto at = std::find(args.begin(), args.end(), "--samples"); at != args.end() && at + 1 != args.end()) {
    samples_file = *(at + 1);
    args.erase(at, at + 2);
  }
  if (args.size() < 2) {
    std::cerr << "usage: SorrelSoak SECONDS MACHINE_DIR... [--samples FILE.csv]\n";
    return 2;
  }
  const double seconds = std::stod(args[0]);
  // The process id keeps runs going on at the same time in separate folders.
  const fs::path work = fs::temp_directory_path() / ("sorrel-soak-" + std::to_string(getpid()));
  std::vector<fs::path> machines;
  fs::create_directories(work);
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Numbered by position, so a machine given twice gets two separate copies, and the folders
    // named on the command line stay out of the rounds.
    const fs::path copy = work / ("machine" + std::to_string(i));
    fs::copy(args[i], copy, fs::copy_options::recursive);
    machines.push_back(copy);
  }
  const fs::path output = work / "out";
  fs::create_directories(output);
  std::ostringstream sink;
  auto view = std::make_shared<SoakView>(sink, work / "export.log");

  const auto start = std::chrono::steady_clock::now();
  std::vector<Sample> samples;
  int rounds = 0;
  try {
    // At least a few rounds after the warm-up, however short the time.
    constexpr int warm_up = 3;
    // Runs at least six rounds. The first condition also guards samples.back() against an empty
    // list and makes sure that samples[3] exists afterwards.
    while (rounds < warm_up + 3 || samples.back().seconds < seconds) {
      // Takes the machines in turn: with two of them, rounds 0, 1, 2 and 3 use the first, second,
      // first and second.
      run_round(machines[static_cast<std::size_t>(rounds) % machines.size()], output, *view, view, rounds);
      // Without this the text gathered in the sink would grow each round and count as a memory
      // leak.
      sink.str("");
      ++rounds;
      // Taken after run_round has returned, when its local controller is out of scope.
      samples.push_back(sample(start));
    }
  } catch (const std::exception& failure) {
    std::cerr << "SorrelSoak: round " << rounds << " failed: " << failure.what() << '\n';
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);

  if (!samples_file.empty()) {
    std::ofstream csv(samples_file);
    csv << "round,seconds,fds,threads,rss_kib\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
      csv << i + 1 << ',' << samples[i].seconds << ',' << samples[i].fds << ',' << samples[i].threads << ','
          << samples[i].rss_kib << '\n';
    }
  }
  // Start: the first round after the warm-up; end: the median of the last rounds (RSS wobbles).
  const Sample& first = samples[3];
  std::vector<long> last_rss;
  // Takes up to five samples from the end, but none from the warm-up. Six samples give min(3, 5) =
  // 3, so indexes 3 to 5; from eight samples on it is the last five.
  for (std::size_t i = samples.size() - std::min<std::size_t>(samples.size() - 3, 5); i < samples.size(); ++i) {
    last_rss.push_back(samples[i].rss_kib);
  }
  std::sort(last_rss.begin(), last_rss.end());
  const Sample& last = samples.back();
  // The middle of the sorted values, or the upper of the two middle ones when their number is
  // even.
  const long end_rss = last_rss[last_rss.size() / 2];
  std::printf("SorrelSoak: %d rounds in %.0f s\n", rounds, last.seconds);
  std::printf("  open fds: %ld -> %ld\n  threads:  %ld -> %ld\n  RSS:      %ld KiB -> %ld KiB\n", first.fds, last.fds,
              first.threads, last.threads, first.rss_kib, end_rss);
  // A fifth of the starting size, but at least 16 MiB. A start of 50,000 KiB allows 16,384 KiB,
  // and one of 100,000 KiB allows 20,000 KiB.
  const long rss_allowance = std::max<long>(16 * 1024, first.rss_kib / 5);
  bool healthy = true;
  // Descriptors and threads are judged on the last sample alone: two more than at the start pass,
  // three more fail.
  if (last.fds > first.fds + 2) healthy = false, std::printf("  FAIL: open file descriptors grew\n");
  if (last.threads > first.threads + 2) healthy = false, std::printf("  FAIL: threads grew\n");
  if (end_rss > first.rss_kib + rss_allowance) {
    healthy = false;
    std::printf("  FAIL: resident memory grew by more than %ld KiB\n", rss_allowance);
  }
  return healthy ? 0 : 1;
}
