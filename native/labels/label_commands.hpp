#pragma once

#include <string>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/store.hpp"

namespace corvantis::commands {

// Every label sheet, built-in then the user's, with its geometry in
// millimetres and its calibration offset.
Result<std::string> list_label_sheets(Store& store);

// The save dialog ("labels.pdf"), then the labels as PDF written beside the
// chosen file and renamed over it: the path, or null when cancelled.
Result<std::string> save_labels(Store& store, Desktop& desktop, const LabelRequest& request);

// The print dialog for the labels: "printed" or "cancelled".
Result<std::string> print_labels(Store& store, Desktop& desktop, const LabelRequest& request);

// Adds a sheet of the user's own and answers the sheets as list_label_sheets
// does.
Result<std::string> save_label_sheet(Store& store, const LabelSheetInput& sheet);

// Removes a sheet of the user's own, with its calibration.
Result<std::string> delete_label_sheet(Store& store, const std::string& id);

// Keeps the offset (mm) by which every label on the sheet is moved.
Result<std::string> calibrate_label_sheet(Store& store, const std::string& id, double x, double y);

}  // namespace corvantis::commands
