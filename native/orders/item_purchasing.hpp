#pragma once

#include <cstdint>

#include "base/json_writer.hpp"
#include "base/result.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

// How an item is bought: the pieces in one unit the supplier sells (a case
// of 24; 1 when bought by the piece) and the fewest pieces an order may ask
// for (0: no minimum). Suggested orders are rounded up to both.
namespace corvantis::orders {

// Refuses an order pack that is not a whole number of at least 1 and a
// minimum order below 0, with the rule's text.
Result<void> check_purchasing(const ItemInput& item);

// Keeps the order pack and minimum order the item gives; one not given
// stays as stored (or its default for an item without any).
Result<void> save_purchasing(sql::Connection& db, std::int64_t item_id, const ItemInput& item);

// Writes "order_pack" and "min_order" keys of the item (1 and 0 when none
// are stored) into the object being written.
Result<void> write_purchasing(JsonWriter& out, sql::Connection& db, std::int64_t item_id);

// The quantity to suggest: need, at least min_order, rounded up to whole
// order packs.
double round_to_packs(double need, double order_pack, double min_order);

}  // namespace corvantis::orders
