#include "export/export.hpp"

#include <ctime>
#include <optional>

#include "base/file_replace.hpp"
#include "base/json_writer.hpp"
#include "base/large_buffer.hpp"
#include "base/number_range.hpp"
#include "export/csv_writer.hpp"
#include "export/export_commands.hpp"
#include "store/item_fields.hpp"
#include "store/row_reader.hpp"
#include "store/size_hint.hpp"

namespace corvantis {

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
  const std::size_t items = item_count_hint(db);
  auto statement =
      db.prepare("SELECT " + item_field_columns() + " FROM inventory ORDER BY name ASC");
  if (!statement) return fail(statement.error());
  // Each line is written straight into the file text, which gets its room
  // once, after the first few lines.
  std::string text = kCsvHeader;
  std::size_t rows = 0;
  for (;;) {
    auto has_row = statement->step();
    if (!has_row) return fail(has_row.error());
    if (!*has_row) break;
    RowReader row(*statement);
    const double quantity = row.number(static_cast<int>(ItemField::quantity));
    const double unit_cost = row.number(static_cast<int>(ItemField::unit_cost));
    int column = 0;
    for (const ItemFieldInfo& field : kItemFields) {
      if (column > 0) text += ',';
      if (field.kind == FieldKind::text) {
        csv::append_text(text, row.text(column++));
        continue;
      }
      // A number field holds a number: an infinity another program stored
      // fails the export rather than write something no one can read back.
      const double number = row.number(column++);
      if (!csv::append_number(text, number)) {
        return fail(check_in_range(number, field.range_name).error());
      }
      if (field.field == ItemField::low_stock) {
        const double value = stock_value(quantity, unit_cost);
        text += ',';
        if (!csv::append_number(text, value)) {
          return fail(check_in_range(value, "stock value").error());
        }
      }
    }
    if (!row.ok()) return fail(row.error());
    text += "\r\n";
    if (++rows == kSizingRows && items > rows) {
      reserve_large(text, estimated_size(text.size(), rows, items));
    }
  }
  return text;
}

std::string report_csv(const ReportInput& report) {
  std::string text;
  const bool headed = report.blocks.size() > 1;
  for (const ReportBlock& block : report.blocks) {
    if (!text.empty()) text += "\r\n";
    if (headed) {
      csv::append_text(text, block.heading);
      text += "\r\n";
    }
    const auto line = [&text](const auto& cells, const auto& cell_text) {
      bool first = true;
      for (const auto& cell : cells) {
        if (!first) text += ',';
        first = false;
        csv::append_text(text, cell_text(cell));
      }
      text += "\r\n";
    };
    line(block.columns,
         [](const ReportColumn& column) -> const std::string& { return column.label; });
    for (const std::vector<std::string>& row : block.rows) {
      line(row, [](const std::string& cell) -> const std::string& { return cell; });
    }
  }
  return text;
}

std::string report_file_name(std::string_view title, std::time_t now) {
  std::string name;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
      name += c;
    } else if (byte >= 'A' && byte <= 'Z') {
      name += static_cast<char>(byte - 'A' + 'a');
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (name.empty()) name = "report";
  if (name.back() != '_') name += '_';
  std::tm local{};
  char date[16] = "";
  if (localtime_r(&now, &local) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  if (date[0] == '\0') name.pop_back();
  return name + date + ".csv";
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
  // Written beside the chosen file and renamed over it: a failed export
  // leaves the old file as it was, and the store's own files are refused.
  const auto own_files = store.own_files();
  if (auto written = replace_file(*path, prepared->text, own_files, "the export"); !written) {
    return fail(written.error());
  }
  return json_string(*path);
}

Result<std::string> export_report_csv(Store& store, Desktop& desktop, const ReportInput& report) {
  const std::string text = report_csv(report);
  const std::optional<std::string> path =
      desktop.choose_save_path(kCsvFileType, report_file_name(report.title, std::time(nullptr)));
  if (!path) return std::string(kJsonNull);
  const auto own_files = store.own_files();
  if (auto written = replace_file(*path, text, own_files, "the export"); !written) {
    return fail(written.error());
  }
  return json_string(*path);
}

}  // namespace commands

}  // namespace corvantis
