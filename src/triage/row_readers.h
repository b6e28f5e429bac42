#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "triage/computer_row.h"

namespace sorrel::triage {

// The most read of one file or archive entry, by bytes actually read (an archive's declared
// sizes are not believed): "SorrelSupport.log" is read up to its first 64 MB, an outcome and the
// other reports up to 16 MB.
inline constexpr std::size_t SUPPORT_LOG_BUDGET = std::size_t{64} << 20;
inline constexpr std::size_t OUTCOME_BUDGET = std::size_t{16} << 20;

// More credential providers than any computer has: an outcome with more is refused, a report's
// longer list is counted only.
inline constexpr std::size_t MAX_CONFLICTS = 1000;

// The row of one JSON outcome of SorrelSupportCollect (docs/collect-outcome.md). Throws
// std::runtime_error saying why when the document is not such an outcome or a field has the wrong
// type or a value out of range.
ComputerRow row_from_outcome(const nlohmann::json& outcome);

// The same from the outcome's text (nesting deeper than any outcome's is refused before parsing).
ComputerRow row_from_outcome_text(std::string_view text);

// The row of one archive's reports: "SorrelSupport.log", and "credprov.txt" and "TLSSettings.txt"
// when given (empty when the archive lacks them).
ComputerRow row_from_reports(std::string_view support_log, std::string_view credprov, std::string_view tls_settings);

// The row of one support archive on disk (a regular file only); throws std::runtime_error saying
// why when it cannot be read or holds no "SorrelSupport.log". Entries cut at their budget are
// named in the row's notes.
ComputerRow row_from_archive(const std::string& archive_path);

// The same from the archive's bytes.
ComputerRow row_from_archive_bytes(std::string_view bytes);

}  // namespace sorrel::triage
