#include "store.hpp"

#include <memory>
#include <system_error>

#include "schema.hpp"

namespace corvantis {

Result<std::unique_ptr<Store>> open_store(const std::filesystem::path& data_dir,
                                          std::chrono::milliseconds busy_timeout) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return fail(ec.message());

  // Absolute, so that a folder named "file:..." is a folder: SQLite would
  // read such a name as a URI, an in-memory store among others.
  std::filesystem::path file = std::filesystem::absolute(data_dir / "inventory.db", ec);
  if (ec) return fail(ec.message());
  auto connection = sql::Connection::open(file.string());
  if (!connection) return fail(connection.error());
  if (auto timeout = connection->set_busy_timeout(busy_timeout); !timeout) {
    return fail(timeout.error());
  }
  // A failure below drops the connection, which closes it.
  if (auto tables = connection->exec(schema::kTables); !tables) return fail(tables.error());
  if (auto seed = connection->exec(schema::kSeedBusiness); !seed) return fail(seed.error());
  return std::make_unique<Store>(std::move(*connection), std::move(file));
}

std::vector<std::filesystem::path> Store::own_files() const {
  std::vector<std::filesystem::path> files{m_file};
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    files.emplace_back(m_file.string() + suffix);
  }
  return files;
}

}  // namespace corvantis
