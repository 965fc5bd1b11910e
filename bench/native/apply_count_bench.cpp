/*
 * Times the booking of a whole stock count, once through the command entry point and once as bare
 * SQLite statements, so that the two can be compared. Both benchmarks take a seeded store they may
 * write to, refill the count draft while the clock is stopped, then time one apply. The refill is
 * needed in each round because applying a count empties the draft. An answer other than one change
 * per line ends the run with an error.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bare_sqlite.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"

namespace corvantis::bench {
namespace {

constexpr std::size_t kMostLines = 10'000;

// The smaller of the cap and the store's item count: 1,000 items give 1,000 lines, 50,000 give
// 10,000. The fill, the checks and the reported throughput share this number, so they agree.
std::size_t draft_lines(const benchmark::State& state) {
  return std::min(kMostLines, item_count(state));
}

// A count of every item up to 10,000 lines, in random order, each line one
// more than the item holds, so that every line books a movement. Written
// straight into the draft's tables while the clock is stopped.
Result<void> fill_draft(Store& store, std::size_t lines) {
  return store.locked([lines](sql::Connection& db) {
    // ifnull takes an unset quantity as 0, so its line counts 1 and still differs. OR IGNORE lets
    // the draft's row with id 1 be there already.
    return db.exec(
        ("BEGIN;"
         "INSERT OR IGNORE INTO count_draft (id) VALUES (1);"
         "INSERT INTO count_draft_line (item_id, counted) SELECT id, ifnull(quantity,0)+1 "
         "FROM (SELECT id, quantity FROM inventory ORDER BY random() LIMIT " +
         std::to_string(lines) + ");COMMIT;")
            .c_str());
  });
}

// Through the entry point; wall time, since the commit waits for the disk.
void apply_count(benchmark::State& state) {
  auto seeded = write_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const std::string expected =
      "{\"changed\":" + std::to_string(draft_lines(state)) + ",\"unchanged\":0,\"skipped\":0}";

  for (auto _ : state) {
    state.PauseTiming();
    if (auto filled = fill_draft(store, draft_lines(state)); !filled) {
      return state.SkipWithError(filled.error().c_str());
    }
    state.ResumeTiming();
    Reply reply = invoke(store, desktop, "apply_count", R"({"reference":"Year end"})");
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    if (reply.text != expected)
      return state.SkipWithError(("apply answered " + reply.text).c_str());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(draft_lines(state)));
}

void apply_count_floor(benchmark::State& state) {
  auto seeded = write_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  const std::string reason = "Stock count \u00B7 Year end";

  for (auto _ : state) {
    state.PauseTiming();
    if (auto filled = fill_draft(store, draft_lines(state)); !filled) {
      return state.SkipWithError(filled.error().c_str());
    }
    state.ResumeTiming();
    auto changed = store.locked(
        [&](sql::Connection& connection) { return apply_count_bare(connection.raw(), reason); });
    if (!changed) return state.SkipWithError(changed.error().c_str());
    // The floor answers how many lines differed from the stock. With each count one above the
    // stock, that has to be the full draft.
    if (*changed != draft_lines(state)) return state.SkipWithError("floor skipped lines");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(draft_lines(state)));
}

BENCHMARK(apply_count)->Apply(at_item_counts)->UseRealTime();
BENCHMARK(apply_count_floor)->Apply(at_item_counts)->UseRealTime();

}  // namespace
}  // namespace corvantis::bench
