#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "bare_sqlite.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"

// Which item a scanned code is on, in a store where every item has its
// piece's EAN-13 and its case's GTIN-14 (two barcodes an item). A barcode is
// one lookup by key; a SKU goes by the SKU rule, which is not SQL's, so it
// reads every SKU. Beside each, the bare SQLite floor of the same reads.
namespace corvantis::bench {
namespace {

// A 12-digit body and its GS1 check digit.
std::string with_check_digit(std::string body) {
  int sum = 0;
  int weight = 3;
  for (std::size_t i = body.size(); i-- > 0;) {
    sum += (body[i] - '0') * weight;
    weight = 4 - weight;
  }
  body += static_cast<char>('0' + (10 - sum % 10) % 10);
  return body;
}

std::string piece_code(std::size_t n) {
  return with_check_digit("40" + std::to_string(1000000000 + n));
}
std::string case_code(std::size_t n) {
  return with_check_digit("140" + std::to_string(1000000000 + n));
}

// The write store of that size with two barcodes on every item, added once.
Result<SeededStore*> coded_store(std::size_t items) {
  auto seeded = write_store(items);
  if (!seeded) return seeded;
  return (*seeded)->store().locked([&](sql::Connection& db) -> Result<SeededStore*> {
    auto count = db.prepare("SELECT count(*) FROM item_barcode");
    if (!count) return fail(count.error());
    if (auto row = count->step(); !row || !*row) return fail("cannot count barcodes");
    if (*count->integer(0) > 0) return *seeded;
    auto transaction = sql::Transaction::begin(db);
    if (!transaction) return fail(transaction.error());
    auto insert =
        db.prepare("INSERT INTO item_barcode (code,item_id,pack,position) VALUES (?1,?2,?3,?4)");
    if (!insert) return fail(insert.error());
    const auto& ids = (*seeded)->item_ids();
    for (std::size_t n = 0; n < ids.size(); ++n) {
      for (const auto& [code, pack, position] :
           {std::tuple{piece_code(n), 1, 0}, std::tuple{case_code(n), 24, 1}}) {
        insert->reset()
            .bind(1, std::string_view(code))
            .bind(2, ids[n])
            .bind(3, std::int64_t{pack})
            .bind(4, std::int64_t{position});
        if (auto done = insert->run(); !done) return fail(done.error());
      }
    }
    if (auto committed = transaction->commit(); !committed) return fail(committed.error());
    return *seeded;
  });
}

void find(benchmark::State& state, const std::string& code, bool found) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const std::string args = nlohmann::json{{"code", code}}.dump();
  const Reply first = invoke(store, desktop, "find_code", args);
  if (!first.ok || (first.text != "null") != found) {
    return state.SkipWithError(("find_code answered " + first.text).c_str());
  }
  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "find_code", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    benchmark::DoNotOptimize(reply.text.data());
  }
}

// A case's code, of an item halfway down the list.
void find_code_case(benchmark::State& state) {
  find(state, case_code(item_count(state) / 2), true);
}

// A SKU typed in another case: every SKU is read.
void find_code_sku(benchmark::State& state) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  auto sku = (*seeded)->store().locked([](sql::Connection& db) -> Result<std::string> {
    auto statement = db.prepare("SELECT upper(sku) FROM inventory WHERE sku<>'' ORDER BY id DESC");
    if (!statement) return fail(statement.error());
    if (auto row = statement->step(); !row || !*row) return fail("no SKU");
    auto text = statement->optional_text(0);
    if (!text || !*text) return fail("no SKU");
    return std::string(**text);
  });
  if (!sku) return state.SkipWithError(sku.error().c_str());
  find(state, *sku, true);
}

// A code on no item: the barcode lookup and every SKU.
void find_code_unknown(benchmark::State& state) {
  find(state, "9999999999994", false);
}

void find_code_case_floor(benchmark::State& state) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  const std::string query =
      "SELECT item_id,pack FROM item_barcode WHERE code='" + case_code(item_count(state) / 2) + "'";
  for (auto _ : state) {
    auto rows = (*seeded)->store().locked(
        [&](sql::Connection& db) { return read_every_row(db.raw(), query.c_str()); });
    if (!rows || *rows != 1) return state.SkipWithError("floor did not find the code");
  }
}

void find_code_sku_floor(benchmark::State& state) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  for (auto _ : state) {
    auto rows = (*seeded)->store().locked([](sql::Connection& db) {
      return read_every_row(db.raw(), "SELECT id,sku FROM inventory WHERE sku<>'' ORDER BY id");
    });
    if (!rows) return state.SkipWithError(rows.error().c_str());
  }
}

// The editor saves an item with its codes as they were: the codes it has
// already are not looked for again. Beside it, the same save without the
// codes' key, which leaves them alone.
void save_item_codes(benchmark::State& state, bool with_codes) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const auto id = (*seeded)->item_ids()[item_count(state) / 2];
  const Reply got = invoke(store, desktop, "get_item", nlohmann::json{{"id", id}}.dump());
  if (!got.ok) return state.SkipWithError(got.text.c_str());
  nlohmann::json item = nlohmann::json::parse(got.text);
  if (!with_codes) item.erase("barcodes");
  item.erase("quantity");
  const std::string args = nlohmann::json{{"item", item}}.dump();
  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "save_item", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
  }
}

void save_item_with_its_codes(benchmark::State& state) {
  save_item_codes(state, true);
}
void save_item_without_codes(benchmark::State& state) {
  save_item_codes(state, false);
}

// The labels dialog of the whole list asks for the codes of every item in
// it: one lookup by the item's index per id. Beside it, the floor: every
// barcode read in one pass in the items' order.
void get_barcodes_of_every_item(benchmark::State& state) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const std::string args = nlohmann::json{{"ids", (*seeded)->item_ids()}}.dump();
  const Reply first = invoke(store, desktop, "get_barcodes", args);
  if (!first.ok || nlohmann::json::parse(first.text).size() != item_count(state)) {
    return state.SkipWithError("get_barcodes did not answer every item");
  }
  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "get_barcodes", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    benchmark::DoNotOptimize(reply.text.data());
  }
}

void get_barcodes_floor(benchmark::State& state) {
  auto seeded = coded_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  for (auto _ : state) {
    auto rows = (*seeded)->store().locked([](sql::Connection& db) {
      return read_every_row(db.raw(),
                            "SELECT item_id,code,pack FROM item_barcode ORDER BY item_id,position");
    });
    if (!rows) return state.SkipWithError(rows.error().c_str());
  }
}

BENCHMARK(get_barcodes_of_every_item)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(get_barcodes_floor)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(save_item_with_its_codes)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(save_item_without_codes)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(find_code_case)->Apply(at_item_counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(find_code_case_floor)->Apply(at_item_counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(find_code_sku)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(find_code_unknown)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);
BENCHMARK(find_code_sku_floor)->Apply(at_item_counts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvantis::bench
