#pragma once

#include <filesystem>
#include <stop_token>

#include "backups/backup_check.hpp"
#include "base/result.hpp"
#include "store/sql.hpp"

// A restore takes the data of a backup and nothing else of it: a new store
// is made with the program's own tables and the backup's rows are copied
// into it column by column, each value checked against its column's kind
// (store/known_tables.hpp). Triggers, views, indexes, other tables, extra
// columns, constraints, the text encoding, the page size and the journal
// mode of the backup never reach the store.
namespace corvantis::backups {

// Fills target, a new empty file, with a store made by the program's own
// CREATE statements holding the rows of the known tables read from source
// (a backup opened and checked by open_checked, still inside its read
// transaction). A value that does not fit its column fails it with a text
// naming the table, the row (counted from 1 in the backup's order) and the
// column. Answers the item and movement counts copied. A stop request
// abandons it.
Result<Counts> copy_known_rows(sql::Connection& source, const std::filesystem::path& target,
                               const std::stop_token& stop = {});

// The start of the text a row that does not fit fails with.
inline constexpr const char* kDoesNotFit = "This backup cannot be restored: ";

}  // namespace corvantis::backups
