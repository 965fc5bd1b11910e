// corvantis_bare_read DB list|export
//
// The floor of a whole command-tool call: a process that opens the store
// file read-only, prepares the statement the command reads, steps every row
// and reads every column, and nothing more. Prints the row count to stderr
// only when asked (CHECK=1), so the timed runs write nothing.
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "bare_sqlite.hpp"

namespace {

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view which = argc == 3 ? argv[2] : "";
  if (which != "list" && which != "export") {
    std::cerr << "usage: corvantis_bare_read DB list|export\n";
    return 2;
  }
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(argv[1], &opened, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, DatabaseCloser> db(opened);
  if (rc != SQLITE_OK) {
    std::cerr << "corvantis_bare_read: " << sqlite3_errmsg(db.get()) << "\n";
    return 1;
  }
  const char* query =
      which == "list" ? corvantis::bench::kListItemsQuery : corvantis::bench::kExportQuery;
  auto rows = corvantis::bench::read_every_row(db.get(), query);
  if (!rows) {
    std::cerr << "corvantis_bare_read: " << rows.error() << "\n";
    return 1;
  }
  if (const char* check = std::getenv("CHECK"); check && std::string_view(check) == "1") {
    std::cerr << *rows << "\n";
  }
  return 0;
}
