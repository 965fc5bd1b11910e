// The export and the import agree: for random stores, exporting, importing
// into an empty store and exporting again gives the same bytes, and
// importing a store's export into itself finds every row unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "commands/commands.hpp"
#include "export/export.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Pieces that make the export quote, or that a careless reader would bend.
const std::vector<std::string> kPieces = {
    "Bolt",       " lead",        "trail ",   "  both  ",
    "a,b",        "say \"hi\"",   "\"",       "line\nbreak",
    "cr\ronly",   "crlf\r\nx",    "=SUM(A1)", "=1+2",
    "semi;colon", "tab\there",    "Café",     "\u6F22\u5B57",
    "\U0001F600", " \u00B7 ",     "+1",       "-2",
    "0",          "12.5",         "x",        ",",
    "\"\"",       "\xEF\xBB\xBF", "'",        "#",
};

class RandomStore {
 public:
  explicit RandomStore(std::uint32_t seed) : m_random(seed) {}

  std::vector<ItemInput> items() {
    std::vector<ItemInput> all;
    std::set<std::string> skus;
    std::set<std::string> names_without_sku;
    const int count = pick(0, 12);
    while (static_cast<int>(all.size()) < count) {
      ItemInput item;
      item.name = text();
      if (is_blank(item.name)) item.name += "item";
      // SKUs are stored trimmed.
      item.sku = chance(2)
                     ? ""
                     : std::string(trim_white_space(text() + "S" + std::to_string(pick(0, 30))));
      // Keys are unique, as the import requires of a file: SKUs by the one
      // SKU rule.
      const std::string key =
          is_blank(item.sku) ? std::string(trim_white_space(item.name)) : sku_key(item.sku);
      auto& keys = is_blank(item.sku) ? names_without_sku : skus;
      if (!keys.insert(key).second) continue;
      item.category = chance(3) ? "" : text();
      item.supplier = chance(3) ? "" : text();
      item.notes = chance(3) ? "" : text();
      item.quantity = number();
      item.unit_cost = number();
      item.unit_price = number();
      item.low_stock = number();
      all.push_back(std::move(item));
    }
    return all;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool chance(int one_in) { return pick(1, one_in) == 1; }

  // One to three pieces; never only white space, which the import reads as
  // a blank cell.
  std::string text() {
    std::string out;
    for (int n = pick(1, 3); n > 0; --n)
      out += kPieces[static_cast<std::size_t>(pick(0, static_cast<int>(kPieces.size()) - 1))];
    if (is_blank(out)) out += "x";
    return out;
  }

  double number() {
    switch (pick(0, 6)) {
      case 0:
        return pick(-1000, 1000);
      case 1:
        return pick(-80, 80) / 8.0;
      case 2:  // all 17 significant digits
        return std::uniform_real_distribution<double>(-1e6, 1e6)(m_random);
      case 3:
        return pick(1, 999) * 1e-7;
      case 4:
        return 1e15 + pick(0, 1000);
      case 5:
        return std::uniform_real_distribution<double>(0, 1)(m_random) * 1e-3;
      default:
        return 0;
    }
  }

  std::mt19937 m_random;
};

// A store opened the program's way, and a second connection to look at it.
struct Shop {
  explicit Shop(const fs::path& dir) : data(dir) {
    auto opened = open_store(dir);
    if (!opened) throw std::runtime_error(opened.error());
    store = std::move(*opened);
    raw = std::make_unique<RawDb>(dir / "inventory.db");
  }
  void clear() {
    raw->exec("DELETE FROM inventory; DELETE FROM stock_log; DELETE FROM sqlite_sequence");
    std::error_code ignored;
    fs::remove_all(data / "backups", ignored);
  }
  std::string csv() {
    auto text = store->locked([](sql::Connection& db) { return build_csv(db); });
    EXPECT_TRUE(text) << text.error();
    return text ? *text : "";
  }
  fs::path data;
  std::unique_ptr<Store> store;
  std::unique_ptr<RawDb> raw;
};

TEST(ImportRoundTrip, ExportImportExportIsByteIdenticalAndReimportChangesNothing) {
  TempDir dir;
  // On a tmpfs when one can be had: a thousand imports each flush a backup
  // and a commit, which a disk makes slow and nothing here depends on.
  Tmpfs quick(dir / "quick", 256 * 1024 * 1024);
  const fs::path root = quick.mounted() ? dir / "quick" : dir.path();
  Shop original(root / "original");
  Shop copy(root / "copy");

  const std::uint32_t first_seed = std::random_device{}();
  constexpr int kStores = 1000;
  for (int n = 0; n < kStores; ++n) {
    const std::uint32_t seed = first_seed + static_cast<std::uint32_t>(n);
    SCOPED_TRACE("store seed " + std::to_string(seed));
    original.clear();
    copy.clear();
    const std::vector<ItemInput> items = RandomStore(seed).items();
    for (const ItemInput& item : items) {
      auto saved = commands::save_item(*original.store, item);
      ASSERT_TRUE(saved) << saved.error();
    }
    const std::string exported = original.csv();

    auto into_empty = commands::import_csv(*copy.store, exported, "export.csv");
    ASSERT_TRUE(into_empty) << into_empty.error() << "\n" << exported;
    EXPECT_EQ(json::parse(*into_empty)["created"], items.size());
    ASSERT_EQ(copy.csv(), exported);

    const std::string before = original.raw->snapshot();
    auto into_itself = commands::import_csv(*original.store, exported, "export.csv");
    ASSERT_TRUE(into_itself) << into_itself.error();
    ASSERT_EQ(json::parse(*into_itself),
              (json{{"created", 0}, {"updated", 0}, {"unchanged", items.size()}}));
    ASSERT_EQ(original.raw->snapshot(), before);
    ASSERT_FALSE(fs::exists(original.data / "backups")) << "nothing written, not even a backup";
  }
}

}  // namespace
}  // namespace corvantis::testing
