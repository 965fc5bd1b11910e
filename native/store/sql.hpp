#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/handle.hpp"
#include "base/result.hpp"

// A thin layer over the SQLite C API. Failures carry SQLite's own message
// unchanged; typed reads refuse a value of the wrong storage class instead
// of converting it.
namespace corvantis::sql {

// What a statement answers when another program held the file for longer
// than the busy timeout.
inline constexpr const char* kStoreBusy =
    "The store is busy with another program's work; try again in a moment";

// How soon after a statement gave up waiting another one gives up at once.
inline constexpr std::chrono::milliseconds kBusyBurst{1000};

// SQLite's error text of the connection's last call, kStoreBusy for a lock.
std::string error_of(sqlite3* db);

class Statement;

// A connection's waiting for a locked file: how long, since when, and when
// a statement last gave up (cleared by the next one that gets through).
struct BusyWait {
  std::chrono::milliseconds timeout{0};
  std::chrono::steady_clock::time_point started;
  std::optional<std::chrono::steady_clock::time_point> gave_up;
};

class Connection {
 public:
  // Read-write, create, no SQLite mutex, extended result codes. The path is
  // a plain file path; pass it absolute, since SQLite builds with URIs on for
  // every open (Debian's) read a name that starts with "file:" as a URI.
  static Result<Connection> open(const std::string& path);
  // Read-only, never creates, no SQLite mutex, extended result codes; for
  // files that came from elsewhere, so defensive mode is on and schema
  // functions are not trusted.
  static Result<Connection> open_read_only(const std::string& path);

  Result<void> exec(const char* batch);
  Result<Statement> prepare(std::string_view text);
  // A statement that meets a file another process has locked retries for up
  // to this long, then fails with kStoreBusy. Statements that meet the lock
  // within kBusyBurst of the last one giving up fail at once: they are the
  // reads queued behind a refused write, and waiting the timeout again for
  // each of them would keep one click unanswered for minutes.
  Result<void> set_busy_timeout(std::chrono::milliseconds timeout);
  std::int64_t last_insert_rowid() const;
  // A batch that every Transaction::begin runs right after BEGIN IMMEDIATE
  // (the store clears its per-transaction bookkeeping there); none by default.
  void set_begin_statement(const char* batch) { m_begin_statement = batch; }
  std::string error_text() const;
  sqlite3* raw() const { return m_db.get(); }

 private:
  static int on_busy(void* wait, int count);
  friend class Transaction;

  explicit Connection(sqlite3* db);
  // Before m_db, so that it outlives the connection whose handler uses it.
  std::unique_ptr<BusyWait> m_busy;
  Handle<sqlite3*, sqlite3_close_v2> m_db;
  const char* m_begin_statement = nullptr;
};

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt, BusyWait* busy = nullptr)
      : m_db(db), m_stmt(stmt), m_busy(busy) {}

  // Parameters are numbered from 1, as ?1, ?2, … in the SQL text. A bind
  // that fails (a text longer than the store takes, say) is kept, and the
  // next step() answers its error instead of running.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  // Binds text without SQLite's copy of it: the caller keeps it unchanged
  // until the statement is stepped to its end or reset.
  Statement& bind_borrowed(int index, std::string_view value);

  // true: a row is ready to read; false: the statement is done.
  Result<bool> step();
  // Runs a statement that returns no rows to its end.
  Result<void> run();
  // Readies the statement for another run with new bindings; a failure is
  // kept like a bind's.
  Statement& reset();

  Result<std::int64_t> integer(int column) const;
  // NULL gives no value; an integer is read as the equal double.
  Result<std::optional<double>> optional_number(int column) const;
  // NULL gives no value; the view lives until the next step or reset.
  Result<std::optional<std::string_view>> optional_text(int column) const;

 private:
  std::string type_error(int column, int type) const;
  Statement& check(int rc);

  sqlite3* m_db;
  Handle<sqlite3_stmt*, sqlite3_finalize> m_stmt;
  std::optional<std::string> m_error;  // the first failed bind or reset
  BusyWait* m_busy;                    // the connection's, told of each step that got through
};

// Copies every page of source's main database into destination's with
// SQLite's online backup: the destination is written in one transaction of
// its own, so it ends up with all of source or none of it. Reads from
// source inside its open transaction when it has one. A stop request
// (looked at between blocks of pages) abandons the copy.
Result<void> copy_database(Connection& source, Connection& destination,
                           const std::stop_token& stop = {});

// Rolls back on destruction unless committed.
class Transaction {
 public:
  // Every transaction of ours writes, so it takes the write lock at once
  // (BEGIN IMMEDIATE) and waits for it like any statement. A deferred one
  // that read first could not wait: when another process held the write
  // lock, SQLite answered "database is locked" at once, busy timeout or not.
  static Result<Transaction> begin(Connection& connection);
  // A transaction that only reads: BEGIN DEFERRED, so it takes no lock
  // until its first read and then sees one state of the file throughout.
  static Result<Transaction> begin_read(Connection& connection);
  Result<void> commit();
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

 private:
  explicit Transaction(Connection& connection) : m_connection(&connection) {}
  Connection* m_connection;
};

}  // namespace corvantis::sql
