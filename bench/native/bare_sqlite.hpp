#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "store/records.hpp"

// The floors: what the same statements cost through the SQLite C API with
// nothing else around them. A command cannot be faster than its floor, so
// the ratio to it says what the command's own work costs.
namespace corvantis::bench {

// The statements the list and the export read, as the commands send them.
inline constexpr const char* kListItemsQuery =
    "SELECT id,name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier FROM inventory "
    "ORDER BY name ASC";
inline constexpr const char* kExportQuery =
    "SELECT name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes FROM "
    "inventory ORDER BY name ASC";

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Result<StatementPtr> prepare(sqlite3* db, const char* text);

// Prepares text, binds ?1 when given, steps every row and reads every
// column the cheapest way its storage class allows. Answers the row count.
Result<std::size_t> read_every_row(sqlite3* db, const char* text,
                                   std::optional<std::int64_t> param = {});

// The statements of a delivery in one bare transaction: per line the
// two-column SELECT, the UPDATE with the averaged cost and the movement
// INSERT, each prepared once. Answers the number of lines booked.
Result<std::size_t> receive_bare(sqlite3* db, const std::vector<ReceiveLine>& lines,
                                 const std::string& reason);

// The statements of a stock count's apply in one bare transaction: the draft
// read beside the stock, per differing line the quantity UPDATE and the
// movement INSERT, then the draft emptied. Answers the number of items changed.
Result<std::size_t> apply_count_bare(sqlite3* db, const std::string& reason);

}  // namespace corvantis::bench
