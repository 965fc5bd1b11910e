#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "commands/invoke.hpp"
#include "seeded_store.hpp"

// What keeping each movement's money costs a write: a delivery of 1,000
// lines (two in three with a cost) and a single quick sale with its price,
// each as built (argument 1) and with the money's recording taken out of the
// store's connection (argument 0: the trigger that writes a movement's money
// dropped, the sale sent without a price; the delivery's update of a paid
// cost then finds no row). Wall time, each commit waiting for the disk.
namespace corvantis::bench {
namespace {

constexpr std::size_t kItems = 10'000;
constexpr std::size_t kLines = 1'000;

Result<void> without_money(Store& store) {
  return store.locked([](sql::Connection& db) {
    return db.exec("DROP TRIGGER IF EXISTS temp.movement_money_keep");
  });
}

void delivery_money(benchmark::State& state) {
  auto seeded = write_store(kItems);
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  if (state.range(0) == 0) {
    if (auto dropped = without_money(store); !dropped) {
      return state.SkipWithError(dropped.error().c_str());
    }
  }
  nlohmann::json lines = nlohmann::json::array();
  const auto& ids = (*seeded)->item_ids();
  for (std::size_t i = 0; i < kLines && i < ids.size(); ++i) {
    nlohmann::json line = {{"id", ids[i * 7 % ids.size()]}, {"qty", 1 + i % 24}};
    if (i % 3 != 0) line["cost"] = 0.5 + static_cast<double>(i % 40) * 0.25;
    lines.push_back(std::move(line));
  }
  const std::string args = nlohmann::json{{"lines", lines}, {"reference", "PO-1"}}.dump();
  NoDesktop desktop;
  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "receive_stock", args);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
  }
}

void sale_money(benchmark::State& state) {
  auto seeded = write_store(kItems);
  if (!seeded) return state.SkipWithError(seeded.error().c_str());
  Store& store = (*seeded)->store();
  const bool money = state.range(0) != 0;
  if (!money) {
    if (auto dropped = without_money(store); !dropped) {
      return state.SkipWithError(dropped.error().c_str());
    }
  }
  nlohmann::json args = {{"id", (*seeded)->item_ids().front()}, {"change", -1}, {"reason", "Sale"}};
  if (money) args["price"] = 4.5;
  const std::string text = args.dump();
  NoDesktop desktop;
  for (auto _ : state) {
    Reply reply = invoke(store, desktop, "adjust_stock", text);
    if (!reply.ok) return state.SkipWithError(reply.text.c_str());
  }
}

BENCHMARK(delivery_money)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(sale_money)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvantis::bench
