#include "store/sql.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace corvantis::sql {

namespace {

const char* storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// SQLite binds NULL for a null pointer, which an empty view may carry; a
// text is never NULL in our tables, so an empty one points at "".
const char* text_data(std::string_view value) {
  return value.data() != nullptr ? value.data() : "";
}

}  // namespace

std::string error_of(sqlite3* db) {
  // SQLite's "database is locked" says nothing a user can act on: another
  // program (a second window, a backup tool) holds the file.
  if ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY) return kStoreBusy;
  return sqlite3_errmsg(db);
}

Result<Connection> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Connection connection(db);
  if (rc != SQLITE_OK) {
    return fail(db ? error_of(db) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(db, 1);
  return connection;
}

Result<Connection> Connection::open_read_only(const std::string& path) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Connection connection(db);
  if (rc != SQLITE_OK) {
    return fail(db ? error_of(db) : sqlite3_errstr(rc));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return connection;
}

Result<void> Connection::exec(const char* batch) {
  if (sqlite3_exec(m_db.get(), batch, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(error_text());
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view text) {
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v2(m_db.get(), text.data(), static_cast<int>(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(error_text());
  }
  return Statement(m_db.get(), stmt, m_busy.get());
}

Connection::Connection(sqlite3* db) : m_busy(std::make_unique<BusyWait>()), m_db(db) {}

// SQLite's own busy timeout backs off to 100 ms between tries. Another
// process that runs transactions back to back holds the file for all but a
// few microseconds between them, so a waiter that looks ten times a second
// can miss every one of those moments for the whole timeout and fail. Trying
// every millisecond finds them.
int Connection::on_busy(void* data, int count) {
  auto& wait = *static_cast<BusyWait*>(data);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    wait.started = now;
    if (wait.gave_up && now - *wait.gave_up < kBusyBurst) {
      wait.gave_up = now;
      return 0;
    }
  }
  const auto left = wait.timeout - (now - wait.started);
  if (left <= std::chrono::steady_clock::duration::zero()) {
    wait.gave_up = now;
    return 0;
  }
  std::this_thread::sleep_for(
      std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(1)));
  return 1;
}

Result<void> Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  m_busy->timeout = timeout;
  if (sqlite3_busy_handler(m_db.get(), on_busy, m_busy.get()) != SQLITE_OK) {
    return fail(error_text());
  }
  return {};
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(m_db.get());
}

std::string Connection::error_text() const {
  return error_of(m_db.get());
}

Statement& Statement::check(int rc) {
  if (rc != SQLITE_OK && !m_error) m_error = error_of(m_db);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  return check(sqlite3_bind_int64(m_stmt.get(), index, value));
}

Statement& Statement::bind(int index, double value) {
  return check(sqlite3_bind_double(m_stmt.get(), index, value));
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT: SQLite copies the text, so the caller's buffer may go.
  return check(sqlite3_bind_text64(m_stmt.get(), index, text_data(value), value.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bind_borrowed(int index, std::string_view value) {
  return check(sqlite3_bind_text64(m_stmt.get(), index, text_data(value), value.size(),
                                   SQLITE_STATIC, SQLITE_UTF8));
}

Result<bool> Statement::step() {
  // A parameter that could not be bound would run as NULL: never run it.
  if (m_error) return fail(*m_error);
  const int rc = sqlite3_step(m_stmt.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(error_of(m_db));
  if (m_busy) m_busy->gave_up.reset();
  return rc == SQLITE_ROW;
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return {};
  }
}

Statement& Statement::reset() {
  m_error.reset();
  check(sqlite3_reset(m_stmt.get()));
  return check(sqlite3_clear_bindings(m_stmt.get()));
}

std::string Statement::type_error(int column, int type) const {
  const char* name = sqlite3_column_name(m_stmt.get(), column);
  return "Invalid column type " + std::string(storage_class_name(type)) +
         " at index: " + std::to_string(column) + ", name: " + (name ? name : "");
}

Result<std::int64_t> Statement::integer(int column) const {
  const int type = sqlite3_column_type(m_stmt.get(), column);
  if (type != SQLITE_INTEGER) return fail(type_error(column, type));
  return sqlite3_column_int64(m_stmt.get(), column);
}

Result<std::optional<double>> Statement::optional_number(int column) const {
  const int type = sqlite3_column_type(m_stmt.get(), column);
  if (type == SQLITE_NULL) return std::optional<double>{};
  if (type == SQLITE_FLOAT) return sqlite3_column_double(m_stmt.get(), column);
  if (type == SQLITE_INTEGER) {
    return static_cast<double>(sqlite3_column_int64(m_stmt.get(), column));
  }
  return fail(type_error(column, type));
}

Result<std::optional<std::string_view>> Statement::optional_text(int column) const {
  const int type = sqlite3_column_type(m_stmt.get(), column);
  if (type == SQLITE_NULL) return std::optional<std::string_view>{};
  if (type != SQLITE_TEXT) return fail(type_error(column, type));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt.get(), column));
  return std::string_view(text, size);
}

Result<void> copy_database(Connection& source, Connection& destination,
                           const std::stop_token& stop) {
  // 16 MB of 4 KB pages a step: few enough steps to cost nothing, small
  // enough for a stop request to be seen soon.
  constexpr int kPagesPerStep = 4096;
  Handle<sqlite3_backup*, sqlite3_backup_finish> backup(
      sqlite3_backup_init(destination.raw(), "main", source.raw(), "main"));
  if (!backup) return fail(destination.error_text());
  int rc = SQLITE_OK;
  while (rc == SQLITE_OK) {
    if (stop.stop_requested()) return fail("stopped");  // finishing rolls the copy back
    rc = sqlite3_backup_step(backup.get(), kPagesPerStep);
  }
  // Finishing leaves the outcome in the destination's error state.
  backup.reset();
  if (rc != SQLITE_DONE) return fail(destination.error_text());
  return {};
}

Result<Transaction> Transaction::begin_read(Connection& connection) {
  if (auto begun = connection.exec("BEGIN DEFERRED"); !begun) return fail(begun.error());
  return Transaction(connection);
}

Result<Transaction> Transaction::begin(Connection& connection) {
  if (auto begun = connection.exec("BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  Transaction transaction(connection);
  if (connection.m_begin_statement) {
    if (auto cleared = connection.exec(connection.m_begin_statement); !cleared) {
      return fail(cleared.error());
    }
  }
  return transaction;
}

Result<void> Transaction::commit() {
  auto done = m_connection->exec("COMMIT");
  if (done) m_connection = nullptr;
  return done;
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)) {}

Transaction::~Transaction() {
  // A failed COMMIT can leave the transaction open; ROLLBACK ends it either way.
  if (m_connection && !sqlite3_get_autocommit(m_connection->raw())) {
    sqlite3_exec(m_connection->raw(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace corvantis::sql
