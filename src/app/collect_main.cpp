// SorrelSupportCollect: one collection run without a window, for management tools and scripts.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/terminal_view.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/tool_paths.h"
#include "platform/console.h"
#include "platform/host.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

namespace {

constexpr const char* kUsage =
    "Usage: SorrelSupportCollect [options]\n"
    "Collects diagnostics into one ZIP archive for Sorrel Support, without a window.\n"
    "\n"
    "  --output DIR            folder for the archive (default: the product data directory)\n"
    "  --time N                size of the time window for logs (default: 1)\n"
    "  --unit hours|days       unit of the time window (default: hours)\n"
    "  --no-tls                do not collect TLS settings\n"
    "  --no-product-logs       do not copy the product's logs\n"
    "  --no-application-log    do not export the Application event log\n"
    "  --no-security-log       do not export the Security event log\n"
#ifndef _WIN32
    "  --machine DIR           the simulated computer to run against\n"
#endif
    "  --help                  show this help and exit\n"
    "\n"
    "Exit status: 0 after a complete run, 1 after an error, 2 for bad options.\n";

struct Options {
  sorrel::CollectionParams params;
  std::optional<std::string> output;
  std::optional<std::string> machine;
  bool help = false;
};

struct UsageError {
  std::string message;
};

Options parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> inline_value;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) throw UsageError{"option " + name + " needs a value"};
      return args[++i];
    };
    const auto flag = [&] {
      if (inline_value) throw UsageError{"option " + name + " takes no value"};
    };
    if (name == "--help" || name == "-h") {
      flag();
      options.help = true;
    } else if (name == "--output") {
      options.output = value();
    } else if (name == "--time") {
      options.params.time_value = value();
    } else if (name == "--unit") {
      const std::string unit = value();
      if (unit == "hours") {
        options.params.time_unit = "Hour(s)";
      } else if (unit == "days") {
        options.params.time_unit = "Day(s)";
      } else {
        throw UsageError{"--unit must be hours or days, not '" + unit + "'"};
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
      options.params.export_sec_logs = false;
#ifndef _WIN32
    } else if (name == "--machine") {
      options.machine = value();
#endif
    } else {
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  sorrel::platform::use_utf8_console_output();
  Options options;
  try {
    options = parse_options(sorrel::platform::utf8_arguments(argc, argv));
  } catch (const UsageError& error) {
    std::cerr << "SorrelSupportCollect: " << error.message << " (see --help)\n";
    return 2;
  }
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }

  std::shared_ptr<sorrel::TerminalView> view;
  try {
#ifdef _WIN32
    sorrel::platform::Host host = sorrel::platform::make_host();
#else
    sorrel::platform::Host host =
        options.machine ? sorrel::platform::make_simulated_host(*options.machine) : sorrel::platform::make_host();
#endif
    sorrel::ToolPaths tools = sorrel::resolve_tool_paths(*host.facts);
    options.params.output_path = options.output.value_or(sorrel::product_data_directory_or_default(*host.facts));
    view = std::make_shared<sorrel::TerminalView>(std::cout, std::cerr, isatty(STDERR_FILENO) != 0, options.params);
    auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
        view, sorrel::make_services(std::move(host), std::move(tools)));
    // On this thread: a detached worker could still be ending (its thread-local clean-ups among
    // them) while the exit handlers tear down the libraries it used.
    controller->run_collection();
  } catch (const std::exception& failure) {
    std::cerr << "SorrelSupportCollect: " << failure.what() << '\n';
    return 1;
  }
  if (view->last_status() != "Complete!") return 1;
  std::cout << view->archive_path() << '\n' << std::flush;
  return 0;
}
