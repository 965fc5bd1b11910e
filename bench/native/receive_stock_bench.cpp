/*
 * Times the booking of a 1,000-line delivery, once as a JSON command through invoke and once as
 * receive_bare on the raw connection. Both draw the same lines from delivery() and write to the
 * shared store that write_store keeps for the size. Each iteration books the same delivery again,
 * so the store carries the writes of earlier iterations and runs into later ones.
 */
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bare_sqlite.hpp"
#include "commands/invoke.hpp"
#include "seeded_store.hpp"
#include "store/records.hpp"

namespace corvantis::bench {
namespace {

constexpr std::size_t kDeliveryLines = 1'000;
constexpr const char* kReference = "PO-20931";
// Repeats the text of kReference, so change the two together.
constexpr const char* kReason = "Received · PO-20931";

// A delivery of distinct items picked at random, costs on two lines in three.
std::vector<ReceiveLine> delivery(const SeededStore& seeded) {
  // The seed depends only on the store's size, so both benchmarks get the same delivery at a given
  // size.
  std::mt19937_64 rng(0xDE11'7E27 + seeded.items());
  std::vector<std::int64_t> ids = seeded.item_ids();
  std::shuffle(ids.begin(), ids.end(), rng);
  // Keeps resize() from padding a small store's list with zero ids. The smallest size, 1,000
  // items, is just enough for a full delivery.
  ids.resize(std::min(kDeliveryLines, ids.size()));

  std::vector<ReceiveLine> lines;
  for (std::int64_t id : ids) {
    ReceiveLine line{id, static_cast<double>(std::uniform_int_distribution<int>(1, 48)(rng)), {}};
    // Draws 0, 1 or 2; only 0 leaves the line without a cost.
    if (std::uniform_int_distribution<int>(0, 2)(rng) != 0) {
      // Rounds to whole cents: 12.3456 becomes 1234.56, then 1235, then 12.35.
      line.cost = std::round(std::uniform_real_distribution<double>(0.05, 250)(rng) * 100) / 100;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string args_json(const std::vector<ReceiveLine>& lines) {
  nlohmann::json array = nlohmann::json::array();
  for (const ReceiveLine& line : lines) {
    nlohmann::json entry = {{"id", line.id}, {"qty", line.qty}};
    // A line without a cost leaves the key out instead of sending null.
    if (line.cost) entry["cost"] = *line.cost;
    array.push_back(std::move(entry));
  }
  return nlohmann::json{{"lines", std::move(array)}, {"reference", kReference}}.dump();
}

// Through the entry point, so reading the 1,000 lines from JSON counts.
// Each commit waits for the disk, as it does for the user.
void receive_stock(benchmark::State& state) {
  auto seeded = write_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  NoDesktop desktop;
  const std::string args = args_json(delivery(**seeded));
  // The reply is compared as text, so a full delivery must answer exactly "1000".
  const std::string booked = std::to_string(kDeliveryLines);

  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "receive_stock", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
    if (reply.text != booked) return state.SkipWithError("receive_stock skipped lines");
  }
  // Counts delivery lines, not the items in the store, so rates compare across store sizes.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDeliveryLines));
}

void receive_stock_floor(benchmark::State& state) {
  auto seeded = write_store(item_count(state));
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  const std::vector<ReceiveLine> lines = delivery(**seeded);
  const std::string reason = kReason;

  for (auto _ : state) {
    auto count = store.locked(
        [&](sql::Connection& connection) { return receive_bare(connection.raw(), lines, reason); });
    if (!count) return state.SkipWithError(count.error().c_str());
    if (*count != kDeliveryLines) return state.SkipWithError("floor skipped lines");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDeliveryLines));
}

// Wall time: the commit's wait for the disk is most of what a delivery costs.
BENCHMARK(receive_stock)->Apply(at_item_counts)->UseRealTime();
BENCHMARK(receive_stock_floor)->Apply(at_item_counts)->UseRealTime();

}  // namespace
}  // namespace corvantis::bench
