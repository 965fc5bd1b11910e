/*
 * Times reading an item's latest stock movements, through the command and as the bare query. Both
 * ask for the same item of the same seeded store, the one log_item_id names. The command's answer
 * is checked once before timing, the floor's row count in each round.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "bare_sqlite.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"

namespace corvantis::bench {
namespace {

constexpr const char* kLogQuery =
    "SELECT change,reason,created_at FROM stock_log WHERE item_id=?1 ORDER BY id DESC LIMIT 15";
// Must equal the LIMIT in the query above, since both benchmarks stop with an error on another
// number. The chosen item therefore needs at least 15 movements.
constexpr std::size_t kLogRows = 15;

void get_log(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const std::string args = "{\"id\":" + std::to_string((*seeded)->log_item_id()) + "}";

  const Reply first = invoke(store, desktop, "get_log", args);
  if (!first.ok) return state.SkipWithError(first.text.c_str());
  // With exceptions turned off, text that is not JSON gives a discarded value. That is not an
  // array, so the next check catches it.
  const auto entries = nlohmann::json::parse(first.text, nullptr, false);
  if (!entries.is_array() || entries.size() != kLogRows) {
    return state.SkipWithError("get_log did not answer the last 15 movements");
  }

  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "get_log", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    benchmark::DoNotOptimize(reply.text.data());
  }
}

void get_log_floor(benchmark::State& state) {
  auto seeded = read_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  const std::int64_t id = (*seeded)->log_item_id();

  for (auto _ : state) {
    auto rows = store.locked([id](sql::Connection& connection) {
      return read_every_row(connection.raw(), kLogQuery, id);
    });
    if (!rows) return state.SkipWithError(rows.error().c_str());
    if (*rows != kLogRows) return state.SkipWithError("floor did not read 15 movements");
  }
}

BENCHMARK(get_log)->Apply(at_item_counts)->Unit(benchmark::kMicrosecond);
BENCHMARK(get_log_floor)->Apply(at_item_counts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvantis::bench
