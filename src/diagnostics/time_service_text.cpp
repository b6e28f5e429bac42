/*
 * Turns the captured output of two commands into plain results: the API host's time as a number,
 * and a sync verdict from the time service's status text. Both functions first demand a run that
 * exited with code 0 and left output. The reason for a rejection is not passed on; the caller sees
 * just nullopt or "Unable to query".
 */
#include "diagnostics/time_service_text.h"

#include "common/text.h"
#include "diagnostics/command_output.h"

namespace sorrel {
namespace {

bool is_unsynchronized_source(const std::string& source) {
  return source.find("Local CMOS Clock") != std::string::npos ||
         source.find("Free-Running System Clock") != std::string::npos;
}

}  // namespace

std::optional<double> api_host_time(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited || run.exit_code != 0 || is_blank(run.stdout_text)) {
    return std::nullopt;
  }
  const JsonReading reply = read_json_object(run.stdout_text);
  if (!reply.ok() || whole_number(value_or(reply.value, "StatusCode", nullptr)) != 200) return std::nullopt;
  // The body is JSON held inside a JSON string, so it is parsed a second time; the "{}" default
  // parses but then fails the `stat` check.
  const Value body_field = value_or(reply.value, "Body", "{}");
  if (!body_field.is_string()) return std::nullopt;
  const JsonReading body = read_json_object(body_field.get_ref<const std::string&>());
  if (!body.ok() || value_or(body.value, "stat", nullptr) != "OK") return std::nullopt;
  const Value time = value_or(value_or(body.value, "response", Value::object()), "time", nullptr);
  if (!time.is_number()) return std::nullopt;
  return time.get<double>();
}

std::string time_service_status(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited || run.exit_code != 0 || run.stdout_text.empty()) {
    return "Unable to query";
  }
  std::size_t start = 0;
  // `<=` allows one last pass at the very end: for "a\n" it sees an empty line at 2, then `start`
  // becomes 3 and the loop stops.
  while (start <= run.stdout_text.size()) {
    std::size_t end = run.stdout_text.find('\n', start);
    if (end == std::string::npos) end = run.stdout_text.size();
    const std::string_view line(run.stdout_text.data() + start, end - start);
    const std::size_t first = line.find_first_not_of(" \t\f\v");
    if (first != std::string_view::npos && line.substr(first).starts_with("Source:")) {
      const std::string source = trim(line.substr(line.find(':') + 1));
      // The first line starting with "Source:" settles the verdict; later lines are not read.
      return is_unsynchronized_source(source) ? "Not Synchronized" : "Synchronized (NTP source only)";
    }
    start = end + 1;
  }
  return "Unable to query";
}

}  // namespace sorrel
