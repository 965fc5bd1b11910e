#include "journal/journal_commands.hpp"

#include "base/file_replace.hpp"
#include "base/json_writer.hpp"
#include "export/export.hpp"
#include "journal/corrections.hpp"
#include "store/row_reader.hpp"

namespace corvantis::commands {

Result<std::string> list_movements(Store& store, const journal::MovementFilter& filter,
                                   std::int64_t offset, std::int64_t limit) {
  return store.locked(
      [&](sql::Connection& db) { return journal::movements_json(db, filter, offset, limit); });
}

Result<std::string> reverse_movement(Store& store, std::int64_t id) {
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    return journal::reverse(db, id).map([](std::int64_t booked) { return std::to_string(booked); });
  });
}

Result<std::string> undo(Store& store, const std::vector<std::int64_t>& ids) {
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    return journal::undo(db, ids).map([](std::int64_t booked) { return std::to_string(booked); });
  });
}

Result<std::string> last_movements(Store& store) {
  return store.locked([](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare("SELECT movement_id FROM temp.movement_booked ORDER BY 1");
    if (!statement) return fail(statement.error());
    return json_array_of_rows(*statement,
                              [](JsonWriter& out, RowReader& row) { out.value(row.integer(0)); });
  });
}

Result<std::string> export_movements_csv(Store& store, Desktop& desktop,
                                         const journal::MovementFilter& filter) {
  // The lock is held only while the store is read, never while the user is
  // choosing a file.
  auto text = store.locked([&](sql::Connection& db) { return journal::movements_csv(db, filter); });
  if (!text) return fail(text.error());
  const std::optional<std::string> path = desktop.choose_save_path(kCsvFileType, "movements.csv");
  if (!path) return std::string(kJsonNull);
  const auto own_files = store.own_files();
  if (auto written = replace_file(*path, *text, own_files, "the export"); !written) {
    return fail(written.error());
  }
  return json_string(*path);
}

}  // namespace corvantis::commands
