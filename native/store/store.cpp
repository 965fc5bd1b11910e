#include "store/store.hpp"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "store/schema.hpp"

namespace corvantis {

namespace {

// A store found in write-ahead-log mode (set by another program, or brought
// in by a restore of an older version) goes back to the rollback journal:
// the backups copy it as it is, and would each leave -wal and -shm files
// beside them. While another process has the store open it stays as it is
// until a later start.
Result<void> leave_wal_mode(sql::Connection& db) {
  auto mode = db.prepare("PRAGMA journal_mode");
  if (!mode) return fail(mode.error());
  auto has_row = mode->step();
  if (!has_row) return fail(has_row.error());
  if (!*has_row) return {};
  auto text = mode->optional_text(0);
  if (!text || *text != std::optional<std::string_view>("wal")) return {};
  mode->reset();
  (void)db.exec("PRAGMA journal_mode=DELETE");
  return {};
}

}  // namespace

Result<std::unique_ptr<Store>> open_store(const std::filesystem::path& data_dir,
                                          std::chrono::milliseconds busy_timeout) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail(ec.message());

  // Absolute, so that a folder named "file:..." is a folder: SQLite would
  // read such a name as a URI, an in-memory store among others.
  const std::filesystem::path folder = std::filesystem::absolute(data_dir, ec);
  if (ec) return fail(ec.message());
  auto connection = sql::Connection::open((folder / kStoreFileName).string());
  if (!connection) return fail(connection.error());
  if (auto timeout = connection->set_busy_timeout(busy_timeout); !timeout) {
    return fail(timeout.error());
  }
  // A failure below drops the connection, which closes it.
  if (auto rollback = leave_wal_mode(*connection); !rollback) return fail(rollback.error());
  if (auto prepared = prepare_tables(*connection); !prepared) return fail(prepared.error());
  return std::make_unique<Store>(std::move(*connection), folder);
}

Result<void> prepare_tables(sql::Connection& db) {
  if (auto made = create_tables(db); !made) return fail(made.error());
  // The corrections' bookkeeping lives in this connection only.
  if (auto triggers = db.exec(schema::kCorrectionTriggers); !triggers) {
    return fail(triggers.error());
  }
  db.set_begin_statement(schema::kCorrectionBegin);
  return db.exec(schema::kSeedBusiness);
}

namespace {

// Makes and fills movement_total when the store has none. Outside a
// transaction it takes the write lock first and looks again, so two
// processes opening an older store at once fill it once.
Result<void> keep_movement_totals(sql::Connection& db) {
  const auto missing = [&]() -> Result<bool> {
    auto has = db.prepare(schema::kHasMovementTotals);
    if (!has) return fail(has.error());
    auto found = has->step();
    if (!found) return fail(found.error());
    return !*found;
  };
  auto first = missing();
  if (!first) return fail(first.error());
  if (!*first) return {};
  if (::sqlite3_get_autocommit(db.raw()) == 0) return db.exec(schema::kMakeMovementTotals);
  if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  auto again = missing();
  Result<void> made;
  if (!again) {
    made = fail(again.error());
  } else if (*again) {
    made = db.exec(schema::kMakeMovementTotals);
  }
  if (!made) {
    (void)db.exec("ROLLBACK");
    return made;
  }
  return db.exec("COMMIT");
}

// Gives the movements that lack their money (those of a store from before
// money was kept, or booked by another program) the unit cost their item has
// now, and notes the time. Outside a transaction the write lock is taken
// first and the question asked again, as for the totals.
Result<void> fill_movement_money(sql::Connection& db) {
  const auto missing = [&]() -> Result<bool> {
    auto query = db.prepare(schema::kMoneyMissing);
    if (!query) return fail(query.error());
    auto found = query->step();
    if (!found) return fail(found.error());
    if (!*found) return false;
    auto value = query->integer(0);
    if (!value) return fail(value.error());
    return *value != 0;
  };
  auto first = missing();
  if (!first) return fail(first.error());
  if (!*first) return {};
  if (::sqlite3_get_autocommit(db.raw()) == 0) return db.exec(schema::kFillMovementMoney);
  if (auto begun = db.exec("BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  auto again = missing();
  Result<void> made;
  if (!again) {
    made = fail(again.error());
  } else if (*again) {
    made = db.exec(schema::kFillMovementMoney);
  }
  if (!made) {
    (void)db.exec("ROLLBACK");
    return made;
  }
  return db.exec("COMMIT");
}

}  // namespace

Result<void> create_tables(sql::Connection& db) {
  if (auto tables = db.exec(schema::kTables); !tables) return fail(tables.error());
  if (auto draft = db.exec(schema::kCountDraftTables); !draft) return fail(draft.error());
  if (auto mapping = db.exec(schema::kImportMappingTable); !mapping) {
    return fail(mapping.error());
  }
  for (const auto& [has, add] :
       {std::pair{schema::kHasOnHandAtCount, schema::kAddOnHandAtCount},
        std::pair{schema::kHasImportQuantities, schema::kAddImportQuantities}}) {
    auto has_column = db.prepare(has);
    if (!has_column) return fail(has_column.error());
    auto found = has_column->step();
    if (!found) return fail(found.error());
    if (!*found) {
      if (auto added = db.exec(add); !added) return fail(added.error());
    }
  }
  if (auto corrections = db.exec(schema::kCorrectionTables); !corrections) {
    return fail(corrections.error());
  }
  if (auto labels = db.exec(schema::kLabelTables); !labels) return fail(labels.error());
  if (auto orders = db.exec(schema::kOrderTables); !orders) return fail(orders.error());
  if (auto codes = db.exec(schema::kBarcodeTables); !codes) return fail(codes.error());
  if (auto buying = db.exec(schema::kPurchasingTable); !buying) return fail(buying.error());
  if (auto language = db.exec(schema::kLanguageTable); !language) return fail(language.error());
  if (auto money = db.exec(schema::kMoneyTables); !money) return fail(money.error());
  if (auto totals = keep_movement_totals(db); !totals) return fail(totals.error());
  return fill_movement_money(db);
}

std::vector<std::filesystem::path> Store::own_files() const {
  const std::filesystem::path file = m_data_dir / kStoreFileName;
  std::vector<std::filesystem::path> files{file};
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    files.emplace_back(file.string() + suffix);
  }
  return files;
}

}  // namespace corvantis
