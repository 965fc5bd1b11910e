#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "language/tr_noop.hpp"
#include "store/records.hpp"
#include "store/sql.hpp"

namespace corvantis {

// The export's header line: the field table's export headers in its order,
// with the stock value (cost) after the low-stock level.
inline constexpr const char* kCsvHeader =
    "Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
    "Notes\r\n";

// TRANSLATORS: the name of the file dialog's filter for CSV files
inline const FileType kCsvFileType{tr_noop("CSV"), "csv"};

// "inventory_" + the store's local date + ".csv", or "inventory.csv" when the
// store cannot tell the date.
std::string default_export_name(sql::Connection& db);

// The whole CSV file text, header first, one line per item in name order.
Result<std::string> build_csv(sql::Connection& db);

// A report's tables as CSV text: each block's column labels, then its rows;
// blocks one after another with an empty line between them, each headed by
// its heading when there is more than one. Title and date stay out, so a
// spreadsheet reads the columns as they are.
std::string report_csv(const ReportInput& report);

// The file name offered for a report's CSV: its title in lower case with
// every run of other characters than ASCII letters and digits as one "_",
// then the local date of now: "stock_count_2026-12-16.csv".
std::string report_file_name(std::string_view title, std::time_t now);

}  // namespace corvantis
