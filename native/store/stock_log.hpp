#pragma once

namespace corvantis {

// The one statement that writes a stock movement, shared by every command
// that books one.
inline constexpr const char* kInsertMovement =
    "INSERT INTO stock_log (item_id,change,reason) VALUES (?1,?2,?3)";

// A movement's money (schema::kMoneyTables) is written with it by the
// connection's trigger, at the item's unit cost; these put in what the
// command knows better: the cost a delivery paid, the price of a sale.
inline constexpr const char* kSetMovementCost =
    "UPDATE movement_money SET unit_cost = ?1 WHERE movement_id = ?2";
inline constexpr const char* kSetMovementPrice =
    "UPDATE movement_money SET price = ?1 WHERE movement_id = ?2";

}  // namespace corvantis
