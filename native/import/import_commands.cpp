#include <filesystem>
#include <optional>

#include "backups/backups.hpp"
#include "base/json_writer.hpp"
#include "base/text.hpp"
#include "import/import.hpp"
#include "import/import_commands.hpp"
#include "import/import_file.hpp"
#include "language/tr_noop.hpp"

namespace corvantis::commands {

namespace {

// TRANSLATORS: the name of the file dialog's filter for CSV files
const FileType kCsvFileType{tr_noop("CSV file"), "csv"};

}  // namespace

Result<std::string> choose_import_file(Desktop& desktop) {
  const std::optional<std::string> path = desktop.choose_open_path(kCsvFileType);
  if (!path) return std::string(kJsonNull);
  auto file = import::read_file_text(*path);
  if (!file) return fail(file.error());
  JsonWriter out;
  out.begin_object();
  out.key("file_name").value(std::filesystem::path(*path).filename().string());
  out.key("encoding").value(file->encoding);
  out.key("text").value(file->text);
  out.end_object();
  return out.take();
}

Result<std::string> preview_import(Store& store, std::string_view text, const std::string&,
                                   const import::Choices& choices) {
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    auto plan = import::plan_import(db, text, choices);
    if (!plan) return fail(plan.error());
    return import::preview_json(*plan);
  });
}

Result<std::string> import_csv(Store& store, std::string_view text, const std::string& file_name,
                               const import::Choices& choices,
                               const std::optional<std::string>& fingerprint) {
  const std::string reason = reason_with_reference(import::kImportReason, file_name);
  return store.locked([&](sql::Connection& db) -> Result<std::string> {
    // Planned under the write lock, so nothing can change the store between
    // the plan, the backup and the writes.
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail("Nothing was imported: " + transaction.error());
    auto plan = import::plan_import(db, text, choices);
    if (!plan) return fail(plan.error());
    if (!plan->refused.empty()) return fail(plan->refused);
    if (plan->errors == 1) return fail("Nothing was imported: 1 row has errors");
    if (plan->errors > 1) {
      return fail("Nothing was imported: " + std::to_string(plan->errors) + " rows have errors");
    }
    if (fingerprint && *fingerprint != import::plan_fingerprint(*plan)) {
      return fail("The stock changed since the preview; look at the preview again");
    }
    // A file that changes nothing writes nothing, not even a backup.
    if (plan->created + plan->updated > 0) {
      // The backup reads the store through its own connection, which the
      // write lock still allows since nothing is written yet.
      auto backup = backups::make_backup(backups::folder_of(store), backups::Kind::before_import,
                                         backups::now_seconds());
      if (!backup) return fail("Nothing was imported: " + backup.error());
      if (auto written = import::write_plan(db, *plan, reason); !written) {
        return fail(written.error());
      }
      // The fields the user chose, and the choice of quantities, are offered
      // for this header row next time.
      if (choices.columns || choices.new_quantities_only) {
        if (auto remembered = import::remember_columns(db, *plan); !remembered) {
          return fail("Nothing was imported: " + remembered.error());
        }
      }
      if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    }
    JsonWriter out;
    out.begin_object();
    out.key("created").value(static_cast<std::int64_t>(plan->created));
    out.key("updated").value(static_cast<std::int64_t>(plan->updated));
    out.key("unchanged").value(static_cast<std::int64_t>(plan->unchanged));
    // Only for a file with a barcode column: other files are answered as
    // before.
    if (plan->has_barcodes) out.key("barcodes").value(static_cast<std::int64_t>(plan->barcodes));
    out.end_object();
    return out.take();
  });
}

}  // namespace corvantis::commands
