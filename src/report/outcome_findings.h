#pragma once

#include "diagnostics/records.h"

namespace sorrel {

// The findings a management tool alerts on, from the sections a run gathered (an absent section
// gives nulls): product installed and version, time sync status and skew, connectivity status,
// code and error, Bluetooth status, version and requirement, credential-provider conflicts, and
// the state of TLS 1.2 (null when TLS settings were not collected).
Value outcome_findings(const ReportData& data);

}  // namespace sorrel
