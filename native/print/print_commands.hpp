#pragma once

#include <string>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

namespace corvantis::commands {

// The report the page composed, under the business's name and logo, through
// the print dialog: "printed" or "cancelled".
Result<std::string> print_report(Store& store, Desktop& desktop, const ReportInput& report);

}  // namespace corvantis::commands
