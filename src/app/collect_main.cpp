// SorrelSupportCollect: one collection run without a window, for management tools and scripts.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/outcome_file.h"
#include "app/terminal_view.h"
#include "common/text.h"
#include "common/utf8.h"
#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/tool_paths.h"
#include "platform/console.h"
#include "platform/host.h"

namespace {

// Turns the command line into one collection run and reports it through the exit status, standard
// output and an optional JSON file. main parses the arguments into Options, builds the host, view,
// controller and recorder, then either records first through record_and_collect or collects at
// once. Bad options surface as UsageError and exit status 2, a std::exception from setup or the
// run as status 1, and both still produce an outcome where --json asked for one. During a
// recording, Ctrl+C reaches the polling loop through the interrupted flag.
constexpr const char* kUsageHead =
    "Usage: SorrelSupportCollect [options]\n"
    "Collects diagnostics into one ZIP archive for Sorrel Support, without a window.\n"
    "\n"
    "  --output DIR            folder for the archive (default: the product data directory)\n"
    "  --time N                size of the time window for logs, 1 to 100000 (default: 1)\n"
    "  --unit hours|days       unit of the time window (default: hours)\n"
    "  --no-tls                do not collect TLS settings\n"
    "  --no-product-logs       do not copy the product's logs\n"
    "  --no-application-log    do not export the Application event log\n"
    "  --no-security-log       do not export the Security event log\n"
    "  --redact                replace personal data by tokens (user-1, host-1, ...); event logs are\n"
    "                          left out; the token map is written beside the archive\n"
    "  --json FILE             write the run's outcome as JSON to FILE (docs/collect-outcome.md)\n"
    "  --record SECONDS        record a reproduction first: the product's log level at Trace for\n"
    "                          SECONDS (1 to 86400; Ctrl+C stops early), then put back, and the\n"
    "                          logs collected from 5 minutes before the recording's start\n"
    "  --network-trace         with --record: capture network traffic into the archive too\n";
// Only where simulated computers stand in for Windows.
constexpr const char* kUsageMachine = "  --machine DIR           the simulated computer to run against\n";
constexpr const char* kUsageTail =
    "  --version               show the version and exit\n"
    "  --help                  show this help and exit\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after an error, 2 for bad options.\n";

// The longest recording the command line takes: one day.
constexpr long long kMaxRecordSeconds = 86400;

// An empty optional means the option was not given: output then falls back to the product data
// directory, record_seconds to collecting without a recording, and json to writing no outcome
// file.
struct Options {
  sorrel::CollectionParams params;
  std::optional<long long> record_seconds;
  bool network_trace = false;
  std::optional<std::string> output;
  std::optional<std::string> machine;
  std::optional<std::string> json;
  bool help = false;
  bool version = false;
};

// Not derived from std::exception, so a handler for that type would miss it; main catches it by
// name around parse_options and adds the program name to the message.
struct UsageError {
  std::string message;
};

// The largest time window the command line takes, in hours or days.
constexpr long long kMaxTimeValue = 100000;

// Steps through the text one sequence at a time and fails on an invalid sequence or one cut off by
// the end. Empty text passes.
bool is_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    bool truncated = false;
    const std::size_t length = sorrel::utf8_sequence_length(p, end, truncated);
    if (length == 0 || truncated) return false;
    p += length;
  }
  return true;
}

// A whole number from 1 to `max` written in decimal digits only, or nothing.
std::optional<long long> whole_number(const std::string& text, long long max) {
  const std::size_t digits = std::to_string(max).size();
  // The length check comes before std::stoll so that the conversion cannot overflow. With max
  // 86400, five digits may pass: 99999 is converted and then refused by the range check, while
  // 100000 is refused here. Leading zeros count towards the length, so 007 gives 7 but 000007 is
  // refused.
  if (text.empty() || text.size() > digits || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long long number = std::stoll(text);
  if (number < 1 || number > max) return std::nullopt;
  return number;
}

// Checks each value as it is read and throws at the first fault, so one run reports one mistake.
// Both "--time 5" and "--time=5" are understood.
Options parse_options(const std::vector<std::string>& args) {
  Options options;
  std::set<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only the first '=' splits, so "--output=a=b" has the value "a=b". Single-dash arguments are
    // not split, which makes "-h=x" an unknown option.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // Which of two values was meant cannot be known; a script that gives one twice has a fault.
    if (name.starts_with("-") && !given.insert(name == "-h" ? std::string("--help") : name).second) {
      throw UsageError{"option " + name + " is given twice"};
    }
    // Call this at most once per option: without an inline value it advances i and consumes the
    // next argument, which the loop then does not see as an option. An inline value may be empty,
    // as in "--json=", so options that need text check for that themselves.
    const auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageError{"option " + name + " needs a value"};
      return args[++i];
    };
    // Refuses input such as "--redact=no", which would otherwise switch the option on.
    const auto flag = [&] {
      if (inline_value) throw UsageError{"option " + name + " takes no value"};
    };
    if (name == "--help" || name == "-h") {
      flag();
      options.help = true;
    } else if (name == "--version") {
      flag();
      options.version = true;
    } else if (name == "--redact") {
      flag();
      options.params.redact = true;
    } else if (name == "--json") {
      options.json = value();
      if (options.json->empty()) throw UsageError{"--json needs a file name"};
    } else if (name == "--record") {
      const std::string text = value();
      options.record_seconds = whole_number(text, kMaxRecordSeconds);
      if (!options.record_seconds) {
        throw UsageError{"--record needs a number of seconds from 1 to " + std::to_string(kMaxRecordSeconds) +
                         ", not '" + sorrel::escape_for_terminal(text) + "'"};
      }
    } else if (name == "--network-trace") {
      flag();
      options.network_trace = true;
    } else if (name == "--output") {
      options.output = value();
      if (options.output->empty()) throw UsageError{"--output needs a folder name"};
      // The path goes into the JSON outcome and the result lines as text; bytes that are not UTF-8
      // would come out changed there.
      if (!is_utf8(*options.output)) {
        throw UsageError{"--output '" + sorrel::escape_for_terminal(*options.output) + "' is not valid UTF-8"};
      }
    } else if (name == "--time") {
      const std::string text = value();
      // The number serves only as a check here; the params keep the digits as typed, so "024"
      // stays "024".
      if (!whole_number(text, kMaxTimeValue)) {
        throw UsageError{"--time needs a whole number from 1 to " + std::to_string(kMaxTimeValue) + ", not '" +
                         sorrel::escape_for_terminal(text) + "'"};
      }
      options.params.time_value = text;
    } else if (name == "--unit") {
      const std::string unit = value();
      if (unit == "hours") {
        options.params.time_unit = "Hour(s)";
      } else if (unit == "days") {
        options.params.time_unit = "Day(s)";
      } else {
        throw UsageError{"--unit must be hours or days, not '" + sorrel::escape_for_terminal(unit) + "'"};
      }
    } else if (name == "--no-tls") {
      flag();
      options.params.export_tls = false;
    } else if (name == "--no-product-logs") {
      flag();
      options.params.collect_sorrel_logs = false;
    } else if (name == "--no-application-log") {
      flag();
      options.params.export_app_logs = false;
    } else if (name == "--no-security-log") {
      flag();
      // Where machine folders are not supported, the name falls through to the unknown option
      // error, in line with the help text that leaves it out.
      options.params.export_sec_logs = false;
    } else if (name == "--machine" && sorrel::platform::supports_machine_folders()) {
      options.machine = value();
    } else {
      throw UsageError{"unknown option '" + sorrel::escape_for_terminal(arg) + "'"};
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (options.network_trace && !options.record_seconds) throw UsageError{"--network-trace needs --record"};
  return options;
}

// The --json value among `args`, found before the options are checked, so that bad options are
// reported there too.
std::optional<std::string> json_target(const std::vector<std::string>& args) {
  // Accepts the same two spellings as parse_options but skips empty values and returns the first
  // match. The 7 is the length of "--json=", so a bare "--json=" names no file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json" && i + 1 < args.size() && !args[i + 1].empty()) return args[i + 1];
    if (args[i].starts_with("--json=") && args[i].size() > 7) return args[i].substr(7);
  }
  return std::nullopt;
}

// Writes the outcome; a management tool that asked for it must not get a silent success without it.
bool write_outcome(const std::optional<std::string>& file, const sorrel::CollectionOutcome& outcome) {
  // No file asked for counts as success, so main does not turn a good run into a failure.
  if (!file) return true;
  try {
    sorrel::write_outcome_file(*file, sorrel::outcome_json(outcome, SORREL_TOOL_VERSION));
    return true;
  } catch (const std::exception& failure) {
    // Reported and returned as false, not thrown on: main also calls this from its catch blocks,
    // where a new exception would leave main and end the process without the intended status.
    std::cerr << "SorrelSupportCollect: " << failure.what() << '\n';
    return false;
  }
}

// The outcome of a run that never started.
sorrel::CollectionOutcome failed_before_run(const std::string& error) {
  sorrel::CollectionOutcome outcome;
  outcome.started = outcome.ended = std::chrono::system_clock::now();
  outcome.error = error;
  outcome.findings = nullptr;
  return outcome;
}

// A signal handler may portably write this type, so the handler only sets the flag and leaves
// stopping the recorder to the loop in record_and_collect.
volatile std::sig_atomic_t interrupted = 0;

void on_interrupt(int) { interrupted = 1; }

// Records for the given time (or until Ctrl+C), then collects; the outcome of that collection.
sorrel::CollectionOutcome record_and_collect(sorrel::ReproductionRecorder& recorder) {
  using Phase = sorrel::ReproductionRecorder::Phase;
  // Installed before start_recording, so that an interrupt arriving during the start only sets the
  // flag and is handled on the loop's first pass, instead of ending the process halfway.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  recorder.start_recording();
  // The loop keeps no deadline of its own: without an interrupt it ends when the recorder's phase
  // changes, which is why tick must be called on each pass. If the phase is not recording after
  // the start, the loop is skipped.
  while (recorder.phase() == Phase::recording) {
    if (interrupted) {
      // A second interrupt ends the process; the next start puts back what is left.
      std::signal(SIGINT, SIG_DFL);
      std::signal(SIGTERM, SIG_DFL);
      recorder.stop_recording();
      break;
    }
    // This pause limits the polling to about five passes a second, and an interrupt may wait that
    // long before it is noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    recorder.tick();
  }
  // Read straight after the loop with no wait for a worker, because main sets run_worker to run
  // its work on this thread. With a worker on another thread, the outcome might not be there yet.
  if (recorder.last_outcome()) return *recorder.last_outcome();
  // No outcome means that nothing was collected; the recorder's own start error is the better
  // explanation when it has one.
  sorrel::CollectionOutcome outcome =
      failed_before_run(recorder.start_error().empty() ? std::string("the recording ended without a collection")
                                                       : recorder.start_error());
  outcome.findings = nullptr;
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  sorrel::platform::use_utf8_console_output();
  Options options;
  const std::vector<std::string> args = sorrel::platform::utf8_arguments(argc, argv);
  try {
    options = parse_options(args);
  } catch (const UsageError& error) {
    std::cerr << "SorrelSupportCollect: " << error.message << " (see --help)\n";
    // options still holds its defaults when parsing throws, so the file name is taken from the raw
    // arguments. The result is ignored because the status is 2 either way.
    write_outcome(json_target(args), failed_before_run("bad options: " + error.message));
    return 2;
  }
  // Both answers return before a host is built, so they collect nothing and write no JSON outcome.
  // Help wins when both are given, but a bad option elsewhere on the line has already ended the
  // run with status 2.
  if (options.help) {
    std::cout << kUsageHead << (sorrel::platform::supports_machine_folders() ? kUsageMachine : "") << kUsageTail;
    return 0;
  }
  if (options.version) {
    std::cout << "SorrelSupportCollect " << SORREL_TOOL_VERSION << '\n';
    return 0;
  }

  sorrel::CollectionOutcome outcome;
  try {
    sorrel::platform::Host host = sorrel::platform::make_host_for(options.machine);
    // The host's facts are used here and for the default output folder, so both steps must stay
    // ahead of the std::move(host) below.
    sorrel::ToolPaths tools = sorrel::resolve_tool_paths(*host.facts);
    options.params.output_path = options.output.value_or(sorrel::product_data_directory_or_default(*host.facts));
    auto view = std::make_shared<sorrel::TerminalView>(std::cout, std::cerr, sorrel::platform::stderr_is_terminal(),
                                                       options.params);
    auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
        sorrel::ViewPorts{std::make_shared<sorrel::ImmediatePoster>(), view, nullptr, nullptr},
        sorrel::make_services(std::move(host), std::move(tools)));
    // The controller shares this view, so the recording settings are put in before the recorder is
    // started.
    view->recording.network_trace = options.network_trace;
    if (options.record_seconds) view->recording.time_limit = std::chrono::seconds(*options.record_seconds);
    // On this thread: a detached worker could still be ending (its thread-local clean-ups among
    // them) while the exit handlers tear down the libraries it used.
    auto recorder = std::make_shared<sorrel::ReproductionRecorder>(controller);
    recorder->run_worker = [](const std::function<void()>& work) { work(); };
    // What a recording of an earlier process left changed goes back first.
    recorder->restore_after_abnormal_end();
    // A run can also fail without throwing; its outcome then goes on to the file and the exit
    // status below, not to the handler.
    outcome = options.record_seconds ? record_and_collect(*recorder) : controller->collect().run_collection();
  } catch (const std::exception& failure) {
    std::cerr << "SorrelSupportCollect: " << failure.what() << '\n';
    write_outcome(options.json, failed_before_run(failure.what()));
    return 1;
  }
  const bool written = write_outcome(options.json, outcome);
  if (outcome.complete()) std::cout << outcome.archive_path << '\n' << std::flush;
  const int status = sorrel::collector_exit_status(outcome);
  // A failed write only changes 0 to 1; a status that already reports an error is kept.
  return status == 0 && !written ? 1 : status;
}
