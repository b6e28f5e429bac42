/*
 * Asks the API host for a ping through PowerShell and turns the outcome into a status record. The
 * command's own result is judged first, then the JSON object it printed, then the HTTP status
 * code, and only for a 200 the reply body. The first check that fails decides the error text, so
 * the order of the checks is part of the result.
 */
#include <string>

#include "common/text.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/ping_exchange.h"
#include "diagnostics/powershell.h"

namespace sorrel {
namespace {

Value failed(const std::string& error) {
  Value record = Value::object();
  record["status"] = "Failed";
  record["error"] = error;
  return record;
}

Value failed_with_code(std::int64_t code, const std::string& error) {
  Value record = Value::object();
  record["status"] = "Failed";
  record["code"] = code;
  record["error"] = error;
  return record;
}

// Judges a 200 reply by its body.
Value judge_ping_body(const Value& reply) {
  // The fallback "{}" parses as an empty object, so a reply without a body ends as an unexpected
  // response, not as a parse error.
  const Value body_field = value_or(reply, "Body", "{}");
  if (!body_field.is_string()) return failed("Body in PowerShell output is not text");
  const JsonReading body = read_json(body_field.get_ref<const std::string&>());
  if (!body.ok()) return failed_with_code(200, "Non-JSON response from /auth/v2/ping");
  if (!body.value.is_object()) return failed("Reply body is not a JSON object");
  const Value stat = value_or(body.value, "stat", nullptr);
  if (stat != "OK") return failed_with_code(200, "Unexpected response body from /auth/v2/ping");
  const auto response = body.value.find("response");
  if (response != body.value.end() && !response->is_object())
    return failed("Reply field response is not a JSON object");
  // A time of 0 or an empty text counts as missing, because is_truthy rejects both.
  if (response == body.value.end() || !is_truthy(value_or(*response, "time", nullptr))) {
    return failed_with_code(200, "Unexpected response body from /auth/v2/ping");
  }
  Value record = Value::object();
  record["status"] = "Connected";
  record["code"] = 200;
  return record;
}

Value judge_ping_result(const platform::CommandResult& run) {
  if (run.outcome != platform::CommandOutcome::exited) return failed(run.message);
  if (run.exit_code != 0) {
    // The command's own error output is preferred; the fixed text stands in when that is blank.
    const std::string error = trim(run.stderr_text);
    return failed(error.empty() ? "PowerShell error" : error);
  }
  const JsonReading reply = read_json_object(run.stdout_text);
  if (!reply.ok()) return failed(reply.error);
  const Value code_field = value_or(reply.value, "StatusCode", nullptr);
  const std::optional<std::int64_t> code = whole_number(code_field);
  // An empty optional does not equal 0, so a code such as "abc" passes this test and is reported
  // below as not a whole number.
  if (code_field.is_null() || code == 0) {
    const std::string error = text_field(reply.value, "Error", "");
    return failed(error.empty() ? "No HTTP response received" : error);
  }
  // This must come before the code is dereferenced.
  if (!code) return failed("StatusCode in PowerShell output is not a whole number");
  if (*code == 200) return judge_ping_body(reply.value);
  return failed_with_code(*code, "HTTP " + std::to_string(*code));
}

}  // namespace

Value DiagnosticsCollector::check_sorrel_connectivity() const {
  // Without a validated host no command is built or run.
  const std::optional<std::string> host = validated_api_host(*this);
  if (!host) return failed("Sorrel host not configured");
  return judge_ping_result(
      run_powershell(*host_.commands, tools_, connectivity_command(*host), CONNECTIVITY_TIMEOUT_SECONDS));
}

}  // namespace sorrel
