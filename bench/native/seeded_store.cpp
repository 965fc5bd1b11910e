/*
 * Builds the stores the benchmarks run on: a temporary directory, a store opened in it, and
 * made-up items and movements written in one transaction. SeededStore::create makes the directory
 * and calls fill, which opens the store and hands it to fill_store; that inserts the items first,
 * because the movements need their ids. All random choices come from one generator seeded by the
 * item count, so a size gets the same data each time. read_store and write_store each keep their
 * own cache of finished stores.
 */
#include "seeded_store.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string_view>
#include <system_error>

#include "bare_sqlite.hpp"

namespace corvantis::bench {

namespace {

constexpr std::array<std::string_view, 16> kProducts = {
    "Hex bolt",     "Wood screw",       "Cable tie",      "Butt hinge",
    "Drawer slide", "LED strip",        "Cartridge fuse", "Washer",
    "Wall plug",    "Silicone sealant", "Sandpaper",      "Paint brush",
    "Glue stick",   "Extension lead",   "Double socket",  "Pipe clamp"};

// A few with non-ASCII letters and a quote: the writers must escape them.
constexpr std::array<std::string_view, 14> kQualities = {
    "M6",      "M8 zinc", "stainless",  "black",   "white", "10 pack",       "50 mm",
    "2.5 mm²", "Ø 12 mm", "heavy duty", "\"pro\"", "3 m",   "grade A, P120", "outdoor"};

// Name and prefix are drawn as a pair, so an item's SKU prefix always fits its category.
struct Category {
  std::string_view name;
  std::string_view sku_prefix;
};

constexpr std::array<Category, 12> kCategories = {{{"Fasteners", "FAS"},
                                                   {"Electrical", "ELE"},
                                                   {"Hardware", "HDW"},
                                                   {"Lighting", "LGT"},
                                                   {"Adhesives", "ADH"},
                                                   {"Abrasives", "ABR"},
                                                   {"Painting", "PNT"},
                                                   {"Plumbing", "PLB"},
                                                   {"Tools", "TLS"},
                                                   {"Safety", "SAF"},
                                                   {"Garden", "GDN"},
                                                   {"Storage", "STO"}}};

constexpr std::array<std::string_view, 10> kSuppliers = {
    "Northwind Supplies",  "Acme Fasteners Ltd", "Bolt & Nut Co.",  "Müller GmbH",
    "Brightline Electric", "Coastal Hardware",   "Redwood Trading", "Sørensen Import",
    "Keystone Tools",      "Allied Wholesale"};

constexpr std::array<std::string_view, 6> kNotes = {
    "Reorder from the usual supplier, lead time two weeks",
    "Keep dry.\nStore on shelf B3",
    "Customer favourite: \"always in stock\"",
    "Ask for the bulk discount above 500 units",
    "Discontinued by the maker; sell remaining stock",
    "Check expiry dates on delivery"};

// insert_movements compares against "Stock out" to make the change negative; reword it in both
// places or those movements turn positive.
constexpr std::array<std::string_view, 5> kReasons = {
    "Stock in", "Stock out", "Received · PO-20417", "Damaged in transit", "Stocktake correction"};

// Movements of the get_log item, spread through the whole history.
constexpr std::size_t kLogItemMovements = 300;

// Every draw advances the one engine, so adding, removing or reordering a call changes all the
// data generated after it.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : m_engine(seed) {}
  // Gives 0 to n - 1. n must be at least 1, as 0 would wrap the upper bound round to the largest
  // size_t.
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_engine);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(m_engine); }
  double cents(double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(m_engine) * 100) / 100;
  }
  std::mt19937_64& engine() { return m_engine; }

 private:
  std::mt19937_64 m_engine;
};

// SQLITE_TRANSIENT makes SQLite copy the text at once, which callers rely on when they pass
// temporaries such as item_name's result. A default string_view has a null data pointer, which
// SQLite binds as NULL.
void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Result<void> run_once(sqlite3* db, sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  // Resets on failure too, so the statement can run again. Reset keeps the old bindings, so
  // callers bind every parameter for each row.
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  return {};
}

std::string item_name(Rng& rng, std::size_t number) {
  char digits[16];
  // Padding to six digits makes text order follow number order up to 999,999: 42 becomes "000042",
  // which sorts before "000100".
  std::snprintf(digits, sizeof digits, "%06zu", number);
  std::string name = "Item ";
  name += digits;
  name += ' ';
  name += kProducts[rng.below(kProducts.size())];
  name += ' ';
  name += kQualities[rng.below(kQualities.size())];
  return name;
}

// About 1% are negative, -1 to -20; a tenth of the rest are fractional, 0 to 80; the others are
// whole numbers from 0 to 499.
double quantity(Rng& rng) {
  if (rng.chance(0.01)) return -static_cast<double>(1 + rng.below(20));
  if (rng.chance(0.1)) return rng.cents(0, 80);  // sold by weight or length
  return static_cast<double>(rng.below(500));
}

// The fields run from year to second at fixed width, so these strings sort by time.
std::string utc_time(std::time_t seconds) {
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// Appends each new row's id to ids in insertion order. It opens no transaction itself and relies
// on the one fill_store has begun.
Result<void> insert_items(sqlite3* db, Rng& rng, std::size_t items,
                          std::vector<std::int64_t>& ids) {
  auto insert =
      prepare(db,
              "INSERT INTO inventory "
              "(name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes) "
              "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  if (!insert) return fail(insert.error());
  sqlite3_stmt* stmt = insert->get();

  // Numbered names inserted in shuffled order, so that name order and row
  // order disagree and ORDER BY name has real sorting to do.
  std::vector<std::size_t> numbers(items);
  for (std::size_t i = 0; i < items; ++i) numbers[i] = i;
  std::shuffle(numbers.begin(), numbers.end(), rng.engine());

  ids.reserve(items);
  for (std::size_t number : numbers) {
    const Category& category = kCategories[rng.below(kCategories.size())];
    char sku[32];
    // A string_view need not end in a null, so the prefix is printed by length. Number 42 in
    // Hardware gives "HDW-000042".
    std::snprintf(sku, sizeof sku, "%.*s-%06zu", static_cast<int>(category.sku_prefix.size()),
                  category.sku_prefix.data(), number);
    const double cost = rng.cents(0.05, 250);
    bind_text(stmt, 1, item_name(rng, number));
    bind_text(stmt, 2, rng.chance(0.05) ? std::string_view() : std::string_view(sku));
    bind_text(stmt, 3, category.name);
    sqlite3_bind_double(stmt, 4, quantity(rng));
    sqlite3_bind_double(stmt, 5, cost);
    // The price is 1.2 to 2.7 times the cost, in whole cents: a cost of 10.00 and a draw of 0.35
    // give 10.00 * 1.55 = 15.50.
    sqlite3_bind_double(stmt, 6, std::round(cost * (1.2 + rng.cents(0, 1.5)) * 100) / 100);
    // Two items in five get 0, the others a level from 5 to 50.
    sqlite3_bind_double(stmt, 7, rng.chance(0.4) ? 0.0 : static_cast<double>(5 + rng.below(46)));
    bind_text(stmt, 8, kSuppliers[rng.below(kSuppliers.size())]);
    bind_text(stmt, 9, rng.chance(0.2) ? kNotes[rng.below(kNotes.size())] : std::string_view());
    if (auto done = run_once(db, stmt); !done) return done;
    // Read before the next insert replaces it.
    ids.push_back(sqlite3_last_insert_rowid(db));
  }
  return {};
}

// About one movement per item, at random items, with the log item's
// movements mixed in, a minute or so apart.
Result<void> insert_movements(sqlite3* db, Rng& rng, const std::vector<std::int64_t>& ids,
                              std::int64_t log_item_id) {
  auto insert =
      prepare(db, "INSERT INTO stock_log (item_id,change,reason,created_at) VALUES (?1,?2,?3,?4)");
  if (!insert) return fail(insert.error());
  sqlite3_stmt* stmt = insert->get();

  // The log item may be drawn again below, so 300 is its minimum. A store of 1,000 items gets
  // 1,300 movements.
  std::vector<std::int64_t> owners(kLogItemMovements, log_item_id);
  for (std::size_t i = 0; i < ids.size(); ++i) owners.push_back(ids[rng.below(ids.size())]);
  std::shuffle(owners.begin(), owners.end(), rng.engine());

  std::time_t when = 1'735'722'000;  // 2025-01-01 09:00:00 UTC
  for (std::int64_t owner : owners) {
    const std::string_view reason = kReasons[rng.below(kReasons.size())];
    const double amount = static_cast<double>(1 + rng.below(40));
    // Steps of 30 to 149 seconds, never zero, so times rise strictly with insertion order.
    when += static_cast<std::time_t>(30 + rng.below(120));
    sqlite3_bind_int64(stmt, 1, owner);
    sqlite3_bind_double(stmt, 2, reason == "Stock out" ? -amount : amount);
    bind_text(stmt, 3, reason);
    bind_text(stmt, 4, utc_time(when));
    if (auto done = run_once(db, stmt); !done) return done;
  }
  return {};
}

Result<std::filesystem::path> make_temp_dir() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "corvantis-bench-XXXXXX");
  if (ec) return fail(ec.message());
  // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    return fail(std::error_code(errno, std::generic_category()).message());
  }
  return std::filesystem::path(pattern);
}

// The cache owns the store and callers only borrow the pointer. A failed creation leaves the slot
// empty, so the next call for that size tries again.
Result<SeededStore*> cached_store(std::map<std::size_t, std::unique_ptr<SeededStore>>& cache,
                                  std::size_t items) {
  auto& slot = cache[items];
  if (!slot) {
    auto created = SeededStore::create(items);
    if (!created) return fail(created.error());
    slot = std::move(*created);
  }
  return slot.get();
}

}  // namespace

Result<std::unique_ptr<SeededStore>> SeededStore::create(std::size_t items) {
  auto dir = make_temp_dir();
  if (!dir) return fail(dir.error());
  // The object owns the directory before anything is filled, so a failed fill removes it through
  // the destructor.
  std::unique_ptr<SeededStore> seeded(new SeededStore(std::move(*dir)));
  if (auto filled = seeded->fill(items); !filled) return fail(filled.error());
  return seeded;
}

// items must be at least 1, because the log item is taken from the middle of ids.
Result<std::vector<std::int64_t>> fill_store(Store& store, std::size_t items) {
  // One transaction: committing per row would make seeding 100,000 items
  // take minutes on a real disk.
  return store.locked([&](sql::Connection& connection) -> Result<std::vector<std::int64_t>> {
    sqlite3* db = connection.raw();
    Rng rng(0xC0AA'0000 + items);
    std::vector<std::int64_t> ids;
    if (auto begun = connection.exec("BEGIN"); !begun) return fail(begun.error());
    if (auto filled = insert_items(db, rng, items, ids); !filled) return fail(filled.error());
    if (auto logged = insert_movements(db, rng, ids, ids[ids.size() / 2]); !logged) {
      return fail(logged.error());
    }
    if (auto committed = connection.exec("COMMIT"); !committed) return fail(committed.error());
    return ids;
  });
}

Result<void> SeededStore::fill(std::size_t items) {
  auto opened = open_store(m_dir);
  if (!opened) return fail(opened.error());
  m_store = std::move(*opened);
  m_items = items;
  auto ids = fill_store(*m_store, items);
  if (!ids) return fail(ids.error());
  m_item_ids = std::move(*ids);
  // Must use the same index as fill_store, or log_item_id() names an item without the long
  // history. With 1,000 items it is index 500.
  m_log_item_id = m_item_ids[m_item_ids.size() / 2];
  return {};
}

SeededStore::~SeededStore() {
  m_store.reset();  // closes the file before its directory goes
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_dir, ignored);
}

Result<SeededStore*> read_store(std::size_t items) {
  static std::map<std::size_t, std::unique_ptr<SeededStore>> cache;
  return cached_store(cache, items);
}

// Its own static map, separate from the one in read_store. Both maps are destroyed at normal exit,
// which closes the stores and deletes their directories.
Result<SeededStore*> write_store(std::size_t items) {
  static std::map<std::size_t, std::unique_ptr<SeededStore>> cache;
  return cached_store(cache, items);
}

// The library works out statistics over repetitions, so "min" shows only when a benchmark is
// repeated.
void at_item_counts(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("items")
      ->Arg(1'000)
      ->Arg(10'000)
      ->Arg(100'000)
      ->Unit(benchmark::kMillisecond)
      // Load from elsewhere only ever adds time, so the fastest repetition
      // is the steadiest figure on a busy machine.
      ->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
      });
}

}  // namespace corvantis::bench
