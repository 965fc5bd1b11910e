/*
 * Times building the CSV export as a string in memory, beside a bare read of the same columns.
 * Both benchmarks use the seeded store meant for reading and hold its lock for one build or one
 * read at a time. The export is built and checked once before the timed loop, so the loop itself
 * tests only for errors.
 */
#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <string_view>

#include "bare_sqlite.hpp"
#include "export/export.hpp"
#include "seeded_store.hpp"

namespace corvantis::bench {
namespace {

// The seeded notes hold bare LFs but never CR LF, so every CR LF ends a line.
std::string check_text(const std::string& csv_text, std::size_t items) {
  // The library may call a benchmark several times while it settles on an iteration count.
  // Remembering the sizes that passed spares the later calls the scan.
  static std::set<std::size_t> checked;
  if (checked.count(items)) return {};
  if (!std::string_view(csv_text).starts_with(kCsvHeader)) return "export lost its header";
  std::size_t lines = 0;
  for (auto at = csv_text.find("\r\n"); at != std::string::npos;
       at = csv_text.find("\r\n", at + 2)) {
    ++lines;
  }
  // The header has a line end of its own, so 1,000 items must give 1,001.
  if (lines != items + 1) return "export did not write one line per item";
  checked.insert(items);
  return {};
}

// The text only: the dialog and the file write are the desktop's time.
void export_csv(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  auto build = [](sql::Connection& connection) { return build_csv(connection); };

  // This build stays outside the timing. It is the text that gets checked, and its length is the
  // size per round in the byte throughput below.
  const auto first = store.locked(build);
  if (!first) return state.SkipWithError(first.error().c_str());
  if (auto wrong = check_text(*first, item_count(state)); !wrong.empty()) {
    return state.SkipWithError(wrong.c_str());
  }

  for (auto _ : state) {
    auto text = store.locked(build);
    if (!text) return state.SkipWithError(text.error().c_str());
    benchmark::DoNotOptimize(text->data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(first->size()));
}

void export_csv_floor(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();

  for (auto _ : state) {
    auto rows = store.locked(
        [](sql::Connection& connection) { return read_every_row(connection.raw(), kExportQuery); });
    if (!rows) return state.SkipWithError(rows.error().c_str());
    // A short read would make the floor look faster than it is, so the row count is compared in
    // each round.
    if (*rows != item_count(state)) return state.SkipWithError("floor did not read every item");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(export_csv)->Apply(at_item_counts);
BENCHMARK(export_csv_floor)->Apply(at_item_counts);

}  // namespace
}  // namespace corvantis::bench
