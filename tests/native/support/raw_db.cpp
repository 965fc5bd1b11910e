/*
 * Gives tests plain SQL access to a database file and turns what it finds into text that can be
 * compared. rows and text both render values through show_value, and snapshot is built on rows, so
 * equal contents give equal strings. A statement that cannot be prepared fails the current test
 * and yields a placeholder or an empty list; try_exec instead hands the error back, and a file
 * that cannot be opened throws.
 */
#include "support/raw_db.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <stdexcept>

namespace corvantis::testing {

namespace {

std::string show_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      char buffer[64];
      // to_chars gives the shortest digits that read back as the same double, so 0.1 shows as
      // "0.1" and 2.0 as "2", just like the integer 2.
      const auto end =
          std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(statement, column));
      return std::string(buffer, end.ptr);
    }
    case SQLITE_BLOB: {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      std::string shown = "x'";
      // Each byte becomes two digits, high half first: 0x3f gives "3f". An empty blob skips the
      // loop, so its null pointer is never read, and shows as x''.
      for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i) {
        shown += kHex[bytes[i] >> 4];
        shown += kHex[bytes[i] & 0xF];
      }
      return shown + "'";
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      // The explicit length keeps text that contains zero bytes whole.
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
  }
}

}  // namespace

RawDb::RawDb(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. The message is copied before the
    // close frees it, and the close is needed here because the destructor does not run after a
    // throwing constructor.
    const std::string error = sqlite3_errmsg(m_db);
    sqlite3_close_v2(m_db);
    throw std::runtime_error("cannot open " + file.string() + ": " + error);
  }
  // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(m_db, 5000);
}

RawDb::~RawDb() {
  sqlite3_close_v2(m_db);
}

void RawDb::exec(const std::string& sql) {
  const std::string error = try_exec(sql);
  EXPECT_EQ(error, "") << "while running: " << sql;
}

// sqlite3_exec stops at the first failing statement; those before it keep their effect unless a
// transaction around them is rolled back.
std::string RawDb::try_exec(const std::string& sql) {
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return "";
  return sqlite3_errmsg(m_db);
}

std::vector<std::string> RawDb::rows(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> result;
  // Only the first statement in sql is compiled; text after it is ignored.
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(m_db);
    return result;
  }
  int rc = 0;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) row += '|';
      row += show_value(statement, column);
    }
    result.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) ADD_FAILURE() << "cannot run " << sql << ": " << sqlite3_errmsg(m_db);
  sqlite3_finalize(statement);
  return result;
}

std::string RawDb::text(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot prepare " << sql << ": " << sqlite3_errmsg(m_db);
    return "<error>";
  }
  std::string value = "<no row>";
  if (sqlite3_step(statement) == SQLITE_ROW) value = show_value(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

double RawDb::real(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // Returned together with a test failure when there is no row to read.
  double value = -12345.678;
  if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_double(statement, 0);
  } else {
    ADD_FAILURE() << "no number from " << sql << ": " << sqlite3_errmsg(m_db);
  }
  // Finalizing a null statement does nothing, so a failed prepare may come through here too.
  sqlite3_finalize(statement);
  return value;
}

std::string RawDb::snapshot() {
  std::string all;
  const auto add = [&](const std::string& table) {
    all += "[" + table + "]\n";
    // The fixed order makes snapshots comparable. rows fails the test on a missing table, which is
    // why the optional ones are looked up in sqlite_master first.
    for (const std::string& row : rows("SELECT * FROM " + table + " ORDER BY rowid")) {
      all += row + "\n";
    }
  };
  for (const char* table : {"inventory", "stock_log", "business", "sqlite_sequence"}) add(table);
  // The count draft's tables, where the store has made them.
  for (const std::string& table :
       rows("SELECT name FROM sqlite_master WHERE type='table' AND name IN "
            "('count_draft','count_draft_line') ORDER BY name")) {
    add(table);
  }
  return all;
}

}  // namespace corvantis::testing
