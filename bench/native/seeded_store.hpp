#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/desktop.hpp"
#include "base/result.hpp"
#include "store/store.hpp"

namespace corvantis::bench {

// A store in a temporary directory of its own, filled the way a shop's list
// looks after a while: names in no particular insertion order, SKUs,
// categories, suppliers, notes on some items, and a movement history in
// which one item has a few hundred movements. The directory goes with it.
class SeededStore {
 public:
  static Result<std::unique_ptr<SeededStore>> create(std::size_t items);
  ~SeededStore();
  SeededStore(const SeededStore&) = delete;
  SeededStore& operator=(const SeededStore&) = delete;

  Store& store() { return *m_store; }
  std::size_t items() const { return m_items; }
  // The item with the long movement history.
  std::int64_t log_item_id() const { return m_log_item_id; }
  // Every item id, in insertion order.
  const std::vector<std::int64_t>& item_ids() const { return m_item_ids; }

 private:
  explicit SeededStore(std::filesystem::path dir) : m_dir(std::move(dir)) {}
  Result<void> fill(std::size_t items);

  std::filesystem::path m_dir;
  std::unique_ptr<Store> m_store;
  std::size_t m_items = 0;
  std::int64_t m_log_item_id = 0;
  std::vector<std::int64_t> m_item_ids;
};

// Fills an open, empty store the way SeededStore is filled, in one
// transaction. Answers every item id, in insertion order.
Result<std::vector<std::int64_t>> fill_store(Store& store, std::size_t items);

// One store per size, built on first use and kept for the whole run. Read
// benchmarks share these; they leave them as they found them.
Result<SeededStore*> read_store(std::size_t items);

// Stores for benchmarks that write, kept apart so that their growing
// movement log never slows down the read benchmarks.
Result<SeededStore*> write_store(std::size_t items);

// These benchmarks never open a dialog or a link; a call would be a fault.
class NoDesktop final : public Desktop {
 public:
  std::optional<std::string> choose_save_path(const FileType&, const std::string&) override {
    return {};
  }
  std::optional<std::string> choose_open_path(const FileType&) override { return {}; }
  Result<void> open_url(const std::string&) override { return fail("no desktop in benchmarks"); }
  Result<PrintOutcome> print(const Document&) override { return fail("no desktop in benchmarks"); }
};

// 1,000, 10,000 and 100,000 items. Timed by the thread's CPU clock: the
// machine is shared, and the wall clock would count other people's builds.
// Benchmarks that wait on the disk add UseRealTime().
void at_item_counts(benchmark::internal::Benchmark* benchmark);

inline std::size_t item_count(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

}  // namespace corvantis::bench
