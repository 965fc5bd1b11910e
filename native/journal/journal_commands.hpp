#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "journal/journal.hpp"
#include "store/store.hpp"

// The movement journal and corrections: every movement stays; a mistake is
// corrected by booking its opposite.
namespace corvantis::commands {

Result<std::string> list_movements(Store& store, const journal::MovementFilter& filter,
                                   std::int64_t offset, std::int64_t limit);
Result<std::string> reverse_movement(Store& store, std::int64_t id);
Result<std::string> undo(Store& store, const std::vector<std::int64_t>& ids);
// The ids of the movements the latest write booked, oldest first.
Result<std::string> last_movements(Store& store);
// The save dialog ("movements.csv"), then the filtered journal as CSV: the
// path written, or null when the dialog was cancelled.
Result<std::string> export_movements_csv(Store& store, Desktop& desktop,
                                         const journal::MovementFilter& filter);

}  // namespace corvantis::commands
