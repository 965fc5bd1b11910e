#include "export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands.hpp"
#include "csv.hpp"
#include "json_writer.hpp"
#include "row_reader.hpp"

namespace corvantis {

namespace {

// Replaces the whole content of the file at path with text, in one write.
Result<void> write_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(std::strerror(errno));
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(std::strerror(error));
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return {};
}

}  // namespace

std::string default_export_name(sql::Connection& db) {
  auto statement = db.prepare("SELECT 'inventory_' || date('now','localtime') || '.csv'");
  if (statement) {
    if (auto has_row = statement->step(); has_row && *has_row) {
      if (auto name = statement->optional_text(0); name && *name) return std::string(**name);
    }
  }
  return "inventory.csv";
}

Result<std::string> build_csv(sql::Connection& db) {
  auto statement = db.prepare(
      "SELECT name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes "
      "FROM inventory ORDER BY name ASC");
  if (!statement) return fail(statement.error());
  std::string text = kCsvHeader;
  std::string line;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    line.clear();
    for (int column : {0, 1, 2}) {
      csv::append_text(line, row.text(column));
      line += ',';
    }
    const double quantity = row.number(3);
    const double unit_cost = row.number(4);
    for (double number : {quantity, unit_cost, row.number(5), row.number(6),
                          csv::stock_value(quantity, unit_cost)}) {
      csv::append_number(line, number);
      line += ',';
    }
    csv::append_text(line, row.text(7));
    line += ',';
    csv::append_text(line, row.text(8));
    if (!row.ok()) return fail(row.error());
    text += line;
    text += "\r\n";
  }
  return text;
}

namespace commands {

Result<std::string> export_csv(Store& store, Desktop& desktop) {
  struct Prepared {
    std::string name;
    std::string text;
  };
  // The lock is held only while the store is read, never while the user is
  // choosing a file.
  auto prepared = store.locked([](sql::Connection& db) -> Result<Prepared> {
    std::string name = default_export_name(db);
    auto text = build_csv(db);
    if (!text) return fail(text.error());
    return Prepared{std::move(name), std::move(*text)};
  });
  if (!prepared) return fail(prepared.error());

  const std::optional<std::string> path = desktop.choose_save_path(kCsvFileType, prepared->name);
  if (!path) return std::string(kJsonNull);
  if (auto written = write_file(*path, prepared->text); !written) return fail(written.error());
  return json_string(*path);
}

}  // namespace commands

}  // namespace corvantis
