#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "store/sql.hpp"

namespace corvantis {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";
inline constexpr const char* kOutOfMemory = "out of memory";

// The one connection to inventory.db and the one lock that guards it.
// An exception (other than running out of memory) that leaves a locked
// section poisons the lock for good, since the connection may have been left
// in any state.
class Store {
 public:
  Store(sql::Connection connection, std::filesystem::path data_dir)
      : m_connection(std::move(connection)), m_data_dir(std::move(data_dir)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Runs work(connection) under the lock. work returns a Result.
  //
  // Running out of memory is no fault of the code and leaves the store
  // sound (every statement and transaction is undone by its owner on the
  // way out), so it fails this call alone, with SQLite's own words for it.
  template <class Work>
  auto locked(Work&& work) -> std::invoke_result_t<Work, sql::Connection&> {
    std::lock_guard guard(m_mutex);
    if (m_poisoned) return fail(kPoisonedLock);
    try {
      return std::forward<Work>(work)(m_connection);
    } catch (const std::bad_alloc&) {
      return fail(kOutOfMemory);
    } catch (...) {
      m_poisoned = true;
      throw;
    }
  }

  bool poisoned() const { return m_poisoned; }

  // inventory.db and the companions SQLite keeps beside it (-journal, -wal,
  // -shm), whether or not they exist right now. Nothing may write over them
  // but SQLite itself.
  std::vector<std::filesystem::path> own_files() const;

  // The folder that holds inventory.db (and the backups folder).
  const std::filesystem::path& data_dir() const { return m_data_dir; }

  // The file the user last chose in an open dialog for the command that
  // follows it (a restore is asked about, then that very file restored), so
  // the page never names a path. Used only under the lock.
  std::optional<std::filesystem::path>& chosen_file() { return m_chosen_file; }

  // The state a capability keeps for this store's folder (a lock of its
  // own, a cache), made from data_dir() on first use and ended with the
  // store, so two stores in one process share none of it. The capability
  // names its own type; the store knows none of them. Safe from any thread,
  // with or without the store's lock, which it does not take.
  template <class State>
  State& companion() {
    std::lock_guard guard(m_companions_mutex);
    std::shared_ptr<void>& slot = m_companions[std::type_index(typeid(State))];
    if (!slot) slot = std::make_shared<State>(m_data_dir);
    return *static_cast<State*>(slot.get());
  }

 private:
  std::mutex m_mutex;
  bool m_poisoned = false;
  sql::Connection m_connection;
  const std::filesystem::path m_data_dir;
  std::optional<std::filesystem::path> m_chosen_file;
  std::mutex m_companions_mutex;
  std::map<std::type_index, std::shared_ptr<void>> m_companions;
};

inline constexpr const char* kStoreFileName = "inventory.db";

// The statements that make an opened file a store: the tables when missing,
// then the business row when missing. Run at every open and after a restore.
Result<void> prepare_tables(sql::Connection& db);

// The tables and columns alone, without the business row: what a restore
// builds its new store with before it copies a backup's rows in.
Result<void> create_tables(sql::Connection& db);

// How long a statement waits for a file another process has locked before
// it fails with sql::kStoreBusy. Another program's writer holds the file
// for seconds at most (a long undo, a large delivery); a desktop user waits
// that long for a click to be answered rather than be refused.
inline constexpr std::chrono::milliseconds kBusyTimeout{20000};

// Creates data_dir and its parents, opens data_dir/inventory.db, creates the
// tables if missing and seeds the business row. The error is the failing
// step's text. The program always waits kBusyTimeout; tests of the waiting
// give a shorter time.
Result<std::unique_ptr<Store>> open_store(const std::filesystem::path& data_dir,
                                          std::chrono::milliseconds busy_timeout = kBusyTimeout);

}  // namespace corvantis
