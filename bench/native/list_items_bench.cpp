/*
 * Times the list_items command through invoke and, beside it, a bare SQLite read of
 * kListItemsQuery, so the gap between the two shows what the command adds to reading the rows.
 * Both take their store from read_store and so share one per size, which neither may change. A
 * failed setup, call or check ends the run through SkipWithError.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "bare_sqlite.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"

namespace corvantis::bench {
namespace {

// A fast wrong answer is no result: the first answer at each size must hold
// every item, without notes.
std::string check_answer(const std::string& json_text, std::size_t items) {
  // The library may call a benchmark several times per size while it settles the iteration count;
  // the set spares parsing the same answer again. A size enters it only after passing.
  static std::set<std::size_t> checked;
  if (checked.count(items)) return {};
  // With exceptions off, bad JSON gives a discarded value, which is_array() then refuses.
  const auto list = nlohmann::json::parse(json_text, nullptr, false);
  if (!list.is_array() || list.size() != items) return "list_items did not list every item";
  // front() needs a filled array: the size has just matched an item count, and those start at
  // 1,000. For an object, size() counts its keys.
  if (list.front().size() != 9 || list.front().contains("notes")) {
    return "list_items answered items of the wrong shape";
  }
  checked.insert(items);
  return {};
}

void list_items(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;

  // Called before the timed loop, so the check costs the figures nothing.
  const Reply first = invoke(store, desktop, "list_items", "{}");
  if (!first.ok) return state.SkipWithError(first.text.c_str());
  if (auto wrong = check_answer(first.text, item_count(state)); !wrong.empty()) {
    return state.SkipWithError(wrong.c_str());
  }

  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "list_items", "{}");
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    benchmark::DoNotOptimize(reply.text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["json_bytes"] = static_cast<double>(first.text.size());
}

void list_items_floor(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();

  for (auto _ : state) {
    auto rows = store.locked([](sql::Connection& connection) {
      return read_every_row(connection.raw(), kListItemsQuery);
    });
    if (!rows) return state.SkipWithError(rows.error().c_str());
    // Compared on every pass, so a read that stopped early cannot count as a fast floor.
    if (*rows != item_count(state)) return state.SkipWithError("floor did not read every item");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(list_items)->Apply(at_item_counts);
BENCHMARK(list_items_floor)->Apply(at_item_counts);

}  // namespace
}  // namespace corvantis::bench
