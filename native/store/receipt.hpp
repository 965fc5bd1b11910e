#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

namespace corvantis {

// What to do with a delivery line whose item is not in the store.
enum class MissingItem { skip, refuse };

// One booked line of a delivery.
struct BookedLine {
  std::int64_t item_id;
  std::int64_t movement_id;
  double quantity;
};

// Books a delivery inside the caller's transaction, the one way stock is
// received: each line with a quantity above 0 adds to its item's quantity,
// averages its unit cost with the line's cost (when given and not negative)
// and books a movement with reason. Lines of no quantity are passed over; a
// line whose item is missing is passed over or fails the whole delivery
// ("No such item"). Nothing is committed here: a failure leaves the caller to
// roll everything back.
Result<std::vector<BookedLine>> book_receipt(sql::Connection& db,
                                             const std::vector<ReceiveLine>& lines,
                                             const std::string& reason, MissingItem missing);

}  // namespace corvantis
