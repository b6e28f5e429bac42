// SorrelWinLogonSupportTool: the elevation step, the tool paths, the controller with its window,
// then the window's event loop on this thread.
#include <QApplication>
#include <QSettings>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup_probe.h"
#include "common/text.h"
#include "controller/reproduction_recorder.h"
#include "controller/sorrel_support_tool_controller.h"
#include "controller/startup.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/tool_paths.h"
#include "platform/console.h"
#include "platform/host.h"
#include "ui/sorrel_support_tool_view.h"

namespace {

constexpr const char* REMEMBER_SETTINGS_FLAG = "--remember-settings";

// Workers are detached and may still run: end without tearing down what they use.
[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// A bundle named on the command line: the first argument that is not an option and ends ".zip"
// (so that the values of Qt's own options are never taken for one).
std::optional<std::string> bundle_argument(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.size() > 4 && arg.front() != '-' &&
        sorrel::iequals_ascii(std::string_view(arg).substr(arg.size() - 4), ".zip"))
      return arg;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = sorrel::platform::utf8_arguments(argc, argv);
  // Reading a bundle needs no administrator rights, and the relaunch would not carry the bundle.
  const std::optional<std::string> bundle = bundle_argument(args);
  sorrel::platform::Host host;
  try {
    host = sorrel::platform::make_host();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "SorrelWinLogonSupportTool: %s\n", failure.what());
    return 1;
  }
  if (!bundle && sorrel::_handle_elevation(host, args) == sorrel::ElevationOutcome::end_process) end_process(0);

  sorrel::ToolPaths tools;
  try {
    tools = sorrel::resolve_tool_paths(*host.facts);
  } catch (const std::exception& failure) {
    sorrel::show_startup_failure(host, failure.what());
    end_process(1);
  }

  QApplication application(argc, argv);
  QCoreApplication::setOrganizationName("Sorrel Security");
  QCoreApplication::setApplicationName("WinLogon Support Tool");
  auto* window = new sorrel::SorrelSupportToolView(sorrel::product_data_directory_or_default(*host.facts));
  auto controller = std::make_shared<sorrel::SorrelSupportToolController>(
      window->ports(), sorrel::make_services(std::move(host), std::move(tools)));
  window->set_controller(controller.get());
  window->set_recorder(std::make_shared<sorrel::ReproductionRecorder>(controller));
  // Remembering between starts leaves traces on the customer's computer: only when asked for.
  if (std::find(args.begin(), args.end(), REMEMBER_SETTINGS_FLAG) != args.end()) {
    window->use_settings(std::make_unique<QSettings>());
  }
  controller->collect().refresh_loglevel_status();
  // A recording that an earlier process could not end is put right, and the results say so.
  window->recorder->restore_after_abnormal_end();
  sorrel::watch_first_paint(*window);
  window->show();
  if (bundle) window->open_bundle(*bundle);
  end_process(application.exec());
}
