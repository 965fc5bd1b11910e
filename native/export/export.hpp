#pragma once

#include <string>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis {

// The export's header line: the field table's export headers in its order,
// with the stock value (cost) after the low-stock level.
inline constexpr const char* kCsvHeader =
    "Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
    "Notes\r\n";

inline const FileType kCsvFileType{"CSV", "csv"};

// "inventory_" + the store's local date + ".csv", or "inventory.csv" when the
// store cannot tell the date.
std::string default_export_name(sql::Connection& db);

// The whole CSV file text, header first, one line per item in name order.
Result<std::string> build_csv(sql::Connection& db);

}  // namespace corvantis
