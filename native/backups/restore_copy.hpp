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
//
// SQLite does the copying: the backup is attached read-only to the new
// store and each table is copied with one INSERT … SELECT that keeps the
// rows whose every value fits. Only when a row is left out (or breaks a
// table's own rule) is the table read again row by row, to name the first
// row that does not fit. A backup in another text encoding than the store's
// cannot be attached and is copied row by row.
namespace corvantis::backups {

// Fills target, a new empty file, with a store made by the program's own
// CREATE statements holding the rows of the known tables read from source
// (the backup at source_path, opened and checked by open_checked, still
// inside its read transaction). A value that does not fit its column fails
// it with a text naming the table, the row (counted from 1 in the backup's
// order) and the column. Answers the item and movement counts copied. A
// stop request abandons it.
Result<Counts> copy_known_rows(sql::Connection& source, const std::filesystem::path& source_path,
                               FileOrigin origin, const std::filesystem::path& target,
                               const std::stop_token& stop = {});

// Replaces every row of the known tables in db, the store, with those of
// the store built by copy_known_rows and attached to db as `attached`. db is
// inside its write transaction, which makes the change all or nothing.
Result<void> replace_rows(sql::Connection& db, const char* attached);

// The start of the text a row that does not fit fails with.
inline constexpr const char* kDoesNotFit = "This backup cannot be restored: ";

}  // namespace corvantis::backups
