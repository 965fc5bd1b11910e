/*
 * Times importing a generated shop list of 100,000 rows, previewing the same import, and inserting
 * the rows with bare SQLite, each with and without barcodes. The rows are made from their number
 * alone, so the command and its floor store the same items and codes. The command gets them as CSV
 * inside a JSON argument, while the floor binds the values directly. The import and the floor use
 * a new empty store in each round, opened and removed while the clock is stopped; the preview
 * keeps one store throughout.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bare_sqlite.hpp"
#include "codes/gs1.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"
#include "store/item_statements.hpp"
#include "store/records.hpp"

namespace corvantis::bench {
namespace {

constexpr std::size_t kRows = 100'000;

// The rows of a shop's list as the export writes them.
std::vector<ItemInput> rows(std::size_t count) {
  // The values follow from the row number and are the same on each run. Row 8 has quantity 56 % 50
  // = 6, cost 1 + 8 * 0.25 = 3 and price 2 + 8 * 0.5 = 6. Costs move in quarters and prices in
  // halves, which a double holds exactly.
  std::vector<ItemInput> items;
  char text[64];
  for (std::size_t i = 1; i <= count; ++i) {
    ItemInput item;
    std::snprintf(text, sizeof text, "Item %06zu", i);
    item.name = text;
    std::snprintf(text, sizeof text, "SKU-%06zu", i);
    item.sku = text;
    std::snprintf(text, sizeof text, "Category %02zu", i % 40);
    item.category = text;
    item.quantity = static_cast<double>((i * 7) % 50);
    item.unit_cost = 1 + static_cast<double>(i % 13) * 0.25;
    item.unit_price = 2 + static_cast<double>(i % 17) * 0.5;
    item.low_stock = 5;
    std::snprintf(text, sizeof text, "Supplier %02zu", i % 25);
    item.supplier = text;
    // Every third row gets a note with a comma and quotes, so the CSV has fields that must be
    // quoted; the others have none.
    item.notes = i % 3 == 0 ? "notes for item " + std::to_string(i) + ", \"boxed\"" : "";
    items.push_back(std::move(item));
  }
  return items;
}

// nlohmann writes a double so that it reads back as the same value, and a whole number keeps its
// decimal point: 5 becomes 5.0.
std::string number_text(double value) {
  nlohmann::json number = value;
  return number.dump();
}

// Plain text goes out as it is. Text with a comma, a quote or a line break is wrapped in quotes
// and its own quotes are doubled: a "b" becomes "a ""b""".
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A distinct EAN-13 of the shop's own range (20…) for each row, with its
// right check digit.
std::string ean_of(std::size_t row) {
  // The 13 digits and the closing null fit in 16 bytes for row numbers of up to ten digits. The
  // last 0 only holds the place of the check digit. Row 1 starts as 2000000000010; its weighted
  // sum is 2 * 1 + 1 * 3 = 5, so the 0 becomes 10 - 5 = 5.
  char text[16];
  std::snprintf(text, sizeof text, "20%010zu0", row);
  text[12] = static_cast<char>('0' + *codes::expected_check_digit(text));
  return text;
}

// import_csv's argument object for the rows, in the export's form, with a
// last column of the makers' barcodes when asked.
std::string import_args(const std::vector<ItemInput>& items, bool barcodes = false) {
  std::string text =
      "Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
      "Notes";
  text += barcodes ? ",EAN\r\n" : "\r\n";
  std::size_t row = 0;
  for (const ItemInput& item : items) {
    // Counted up before use, so the first row is 1, as in run_floor, and both make the same codes.
    ++row;
    text += field(item.name) + "," + field(item.sku) + "," + field(item.category) + "," +
            number_text(item.quantity) + "," + number_text(item.unit_cost) + "," +
            number_text(item.unit_price) + "," + number_text(item.low_stock) + "," +
            number_text(item.quantity * item.unit_cost) + "," + field(item.supplier) + "," +
            field(item.notes) + (barcodes ? "," + ean_of(row) : std::string()) + "\r\n";
  }
  // dump escapes the quotes and line ends of the CSV, and undoing that is part of the command's
  // timed work.
  return nlohmann::json{{"text", text}, {"file_name", "shop.csv"}}.dump();
}

// An empty store in a folder of its own, gone with the object.
class EmptyStore {
 public:
  static std::unique_ptr<EmptyStore> create() {
    std::string dir = (std::filesystem::temp_directory_path() / "corvantis-import-XXXXXX").string();
    // mkdtemp writes the final name over the X's in dir itself, so it needs the string's own
    // buffer, and dir is the real path from here on.
    if (::mkdtemp(dir.data()) == nullptr) return nullptr;
    auto store = open_store(dir);
    if (!store) return nullptr;
    return std::unique_ptr<EmptyStore>(new EmptyStore(dir, std::move(*store)));
  }
  ~EmptyStore() {
    // The store is closed before its folder is deleted; left to the member's own destructor, it
    // would close only after this body. The error_code form keeps a failed removal from throwing
    // out of the destructor.
    m_store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  Store& store() { return *m_store; }

 private:
  EmptyStore(std::filesystem::path dir, std::unique_ptr<Store> store)
      : m_dir(std::move(dir)), m_store(std::move(store)) {}
  std::filesystem::path m_dir;
  std::unique_ptr<Store> m_store;
};

void rows_arg(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("items")->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime();
  // Adds the fastest repetition to the library's own statistics, which are reported when a
  // benchmark is repeated.
  benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  });
}

// Through the entry point, reading the text out of its JSON included, into
// a fresh empty store each time (made while the clock is stopped). Wall
// time: the commit and the before-import backup wait for the disk.
void run_import(benchmark::State& state, bool barcodes) {
  const std::string args = import_args(rows(static_cast<std::size_t>(state.range(0))), barcodes);
  NoDesktop desktop;
  for (auto _ : state) {
    state.PauseTiming();
    auto empty = EmptyStore::create();
    if (!empty) return state.SkipWithError("cannot make an empty store");
    state.ResumeTiming();
    const Reply reply = invoke(empty->store(), desktop, "import_csv", args);
    // Stopped before the reset below, so closing the store and deleting its folder are not timed.
    // The clock is started again after that, so each round ends with it running, as it began.
    state.PauseTiming();
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    empty.reset();
    state.ResumeTiming();
  }
}

// The same rows, already read, inserted with save_item's statement in one
// bare transaction, each with its barcode when asked.
void run_floor(benchmark::State& state, bool barcodes) {
  const std::vector<ItemInput> items = rows(static_cast<std::size_t>(state.range(0)));
  // Made before the clock matters, and kept outside the loop because the statements bind pointers
  // into these strings and into items without copying. It stays empty when no barcodes are asked
  // for.
  std::vector<std::string> codes;
  if (barcodes) {
    for (std::size_t row = 1; row <= items.size(); ++row) codes.push_back(ean_of(row));
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto empty = EmptyStore::create();
    if (!empty) return state.SkipWithError("cannot make an empty store");
    state.ResumeTiming();
    // The statements belong to this lambda and are finalized when it returns, before the store is
    // closed. A failed step returns without a ROLLBACK because the whole store is then thrown
    // away.
    auto inserted = empty->store().locked([&](sql::Connection& db) -> Result<void> {
      sqlite3* raw = db.raw();
      if (sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(raw));
      }
      auto insert = prepare(raw, kInsertItem);
      if (!insert) return fail(insert.error());
      auto insert_code = prepare(raw,
                                 "INSERT INTO item_barcode (code,item_id,pack,position) "
                                 "VALUES (?1,?2,1,0)");
      if (!insert_code) return fail(insert_code.error());
      sqlite3_stmt* s = insert->get();
      sqlite3_stmt* c = insert_code->get();
      for (std::size_t row = 0; row < items.size(); ++row) {
        const ItemInput& item = items[row];
        // The numbers follow the parameter order of kInsertItem, so a change to that statement has
        // to be matched in these nine binds.
        sqlite3_bind_text(s, 1, item.name.data(), static_cast<int>(item.name.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(s, 2, item.sku.data(), static_cast<int>(item.sku.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, item.category.data(), static_cast<int>(item.category.size()),
                          SQLITE_STATIC);
        sqlite3_bind_double(s, 4, item.quantity);
        sqlite3_bind_double(s, 5, item.unit_cost);
        sqlite3_bind_double(s, 6, item.unit_price);
        sqlite3_bind_double(s, 7, item.low_stock);
        sqlite3_bind_text(s, 8, item.supplier.data(), static_cast<int>(item.supplier.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(s, 9, item.notes.data(), static_cast<int>(item.notes.size()),
                          SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_DONE) return fail(sqlite3_errmsg(raw));
        sqlite3_reset(s);
        // Comes before codes[row] is touched, since codes has no elements in this case.
        if (!barcodes) continue;
        sqlite3_bind_text(c, 1, codes[row].data(), static_cast<int>(codes[row].size()),
                          SQLITE_STATIC);
        // The item's id is taken right after its own insert, before another insert on the
        // connection can change it.
        sqlite3_bind_int64(c, 2, sqlite3_last_insert_rowid(raw));
        if (sqlite3_step(c) != SQLITE_DONE) return fail(sqlite3_errmsg(raw));
        sqlite3_reset(c);
      }
      if (sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(sqlite3_errmsg(raw));
      }
      return {};
    });
    state.PauseTiming();
    if (!inserted) return state.SkipWithError(inserted.error().c_str());
    empty.reset();
    state.ResumeTiming();
  }
}

// The preview reads and matches everything but writes nothing; its target
// is a time of its own (under a second), not a floor.
void run_preview(benchmark::State& state, bool barcodes) {
  const std::string args = import_args(rows(static_cast<std::size_t>(state.range(0))), barcodes);
  NoDesktop desktop;
  // Opened once, outside the loop: with nothing written, each round meets the same empty store.
  auto empty = EmptyStore::create();
  if (!empty) return state.SkipWithError("cannot make an empty store");
  for (auto _ : state) {
    const Reply reply = invoke(empty->store(), desktop, "preview_import", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
  }
}

void import_csv(benchmark::State& state) {
  run_import(state, false);
}
void import_csv_floor(benchmark::State& state) {
  run_floor(state, false);
}
void preview_import(benchmark::State& state) {
  run_preview(state, false);
}
// Each row with a barcode too, added to its new item.
void import_csv_barcodes(benchmark::State& state) {
  run_import(state, true);
}
void import_csv_barcodes_floor(benchmark::State& state) {
  run_floor(state, true);
}
void preview_import_barcodes(benchmark::State& state) {
  run_preview(state, true);
}

BENCHMARK(import_csv)->Apply(rows_arg);
BENCHMARK(import_csv_floor)->Apply(rows_arg);
BENCHMARK(preview_import)->Apply(rows_arg);
BENCHMARK(import_csv_barcodes)->Apply(rows_arg);
BENCHMARK(import_csv_barcodes_floor)->Apply(rows_arg);
BENCHMARK(preview_import_barcodes)->Apply(rows_arg);

}  // namespace
}  // namespace corvantis::bench
