#pragma once

#include <string>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

namespace corvantis::commands {

// The save dialog, then the whole stock list as CSV: the path written, or
// null when the dialog was cancelled.
Result<std::string> export_csv(Store& store, Desktop& desktop);

// The save dialog, then the report's tables as CSV (report_csv): the path
// written, or null when the dialog was cancelled.
Result<std::string> export_report_csv(Store& store, Desktop& desktop, const ReportInput& report);

}  // namespace corvantis::commands
