#include "store/store.hpp"

#include <memory>
#include <system_error>

#include "store/schema.hpp"

namespace corvantis {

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
  if (auto prepared = prepare_tables(*connection); !prepared) return fail(prepared.error());
  return std::make_unique<Store>(std::move(*connection), folder);
}

Result<void> prepare_tables(sql::Connection& db) {
  if (auto tables = db.exec(schema::kTables); !tables) return fail(tables.error());
  if (auto draft = db.exec(schema::kCountDraftTables); !draft) return fail(draft.error());
  if (auto labels = db.exec(schema::kLabelTables); !labels) return fail(labels.error());
  return db.exec(schema::kSeedBusiness);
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
