#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "result.hpp"
#include "sql.hpp"

namespace corvantis {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// The one connection to inventory.db and the one lock that guards it.
// An exception that leaves a locked section poisons the lock for good, since
// the connection may have been left in any state.
class Store {
 public:
  Store(sql::Connection connection, std::filesystem::path data_dir)
      : m_connection(std::move(connection)), m_data_dir(std::move(data_dir)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Runs work(connection) under the lock. work returns a Result.
  template <class Work>
  auto locked(Work&& work) -> std::invoke_result_t<Work, sql::Connection&> {
    std::lock_guard guard(m_mutex);
    if (m_poisoned) return fail(kPoisonedLock);
    PoisonOnUnwind poison{m_poisoned};
    return std::forward<Work>(work)(m_connection);
  }

  bool poisoned() const { return m_poisoned; }

  // inventory.db and the companions SQLite keeps beside it (-journal, -wal,
  // -shm), whether or not they exist right now. Nothing may write over them
  // but SQLite itself.
  std::vector<std::filesystem::path> own_files() const;

  // The folder that holds inventory.db (and the backups folder).
  const std::filesystem::path& data_dir() const { return m_data_dir; }

 private:
  struct PoisonOnUnwind {
    bool& poisoned;
    int exceptions_at_entry = std::uncaught_exceptions();
    ~PoisonOnUnwind() {
      if (std::uncaught_exceptions() > exceptions_at_entry) poisoned = true;
    }
  };

  std::mutex m_mutex;
  bool m_poisoned = false;
  sql::Connection m_connection;
  const std::filesystem::path m_data_dir;
};

inline constexpr const char* kStoreFileName = "inventory.db";

// The statements that make an opened file a store: the tables when missing,
// then the business row when missing. Run at every open and after a restore.
Result<void> prepare_tables(sql::Connection& db);

// Creates data_dir and its parents, opens data_dir/inventory.db, creates the
// tables if missing and seeds the business row. The error is the failing
// step's text.
Result<std::unique_ptr<Store>> open_store(const std::filesystem::path& data_dir);

}  // namespace corvantis
