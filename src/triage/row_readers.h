#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "triage/computer_row.h"

namespace sorrel::triage {

// The row of one JSON outcome of SorrelSupportCollect (docs/collect-outcome.md). Throws
// std::runtime_error when the document is not such an outcome.
ComputerRow row_from_outcome(const nlohmann::json& outcome);

// The row of one archive's reports: "SorrelSupport.log", and "credprov.txt" and "TLSSettings.txt"
// when given (empty when the archive lacks them).
ComputerRow row_from_reports(std::string_view support_log, std::string_view credprov, std::string_view tls_settings);

// The row of one support archive on disk; throws std::runtime_error naming the file when it cannot
// be read or holds no "SorrelSupport.log".
ComputerRow row_from_archive(const std::string& archive_path);

}  // namespace sorrel::triage
