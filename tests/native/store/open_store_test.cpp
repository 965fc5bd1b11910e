#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/known_tables.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// name|type|notnull|default|pk, as PRAGMA table_info tells them.
std::vector<std::string> columns_of(RawDb& db, const std::string& table) {
  return db.rows("SELECT name,type,\"notnull\",dflt_value,pk FROM pragma_table_info('" + table +
                 "') ORDER BY cid");
}

TEST(OpenStore, FirstStartCreatesDirectoriesTablesAndSeedRow) {
  TempDir dir;
  const auto data_dir = dir / "nested" / "deeper" / "com.corvantis.inventory";

  auto store = open_store(data_dir);
  ASSERT_TRUE(store) << store.error();
  ASSERT_TRUE(std::filesystem::is_regular_file(data_dir / "inventory.db"));

  RawDb db(data_dir / "inventory.db");
  EXPECT_THAT(
      db.rows("SELECT type,name FROM sqlite_master ORDER BY name"),
      ElementsAre(
          "table|business", "table|count_draft", "table|count_draft_line", "table|import_mapping",
          "table|interface_language", "table|inventory", "table|item_barcode",
          "index|item_barcode_item", "table|item_purchasing", "table|label_calibration",
          "table|label_sheet", "table|money_recorded", "table|movement_link",
          "table|movement_money", "table|movement_state", "table|movement_total",
          "trigger|movement_total_delete", "trigger|movement_total_insert",
          "trigger|movement_total_update", "table|purchase_order", "table|purchase_order_line",
          "index|purchase_order_line_item", "table|purchase_order_receipt",
          "table|purchase_order_receipt_cost", "index|purchase_order_receipt_order",
          "index|sqlite_autoindex_count_draft_line_1", "index|sqlite_autoindex_import_mapping_1",
          "index|sqlite_autoindex_item_barcode_1", "index|sqlite_autoindex_label_calibration_1",
          "index|sqlite_autoindex_movement_link_1", "index|sqlite_autoindex_purchase_order_line_1",
          "table|sqlite_sequence", "table|stock_log", "index|stock_log_created",
          "index|stock_log_item_time", "index|stock_log_reason"));
  EXPECT_THAT(columns_of(db, "inventory"),
              ElementsAre("id|INTEGER|0|NULL|1", "name|TEXT|0|NULL|0", "sku|TEXT|0|NULL|0",
                          "category|TEXT|0|NULL|0", "quantity|REAL|0|0|0", "unit_cost|REAL|0|0|0",
                          "unit_price|REAL|0|0|0", "low_stock|REAL|0|0|0", "supplier|TEXT|0|NULL|0",
                          "notes|TEXT|0|NULL|0", "created_at|TEXT|0|datetime('now')|0",
                          "updated_at|TEXT|0|datetime('now')|0"));
  EXPECT_THAT(columns_of(db, "stock_log"),
              ElementsAre("id|INTEGER|0|NULL|1", "item_id|INTEGER|0|NULL|0", "change|REAL|0|NULL|0",
                          "reason|TEXT|0|NULL|0", "created_at|TEXT|0|datetime('now')|0"));
  EXPECT_THAT(columns_of(db, "business"),
              ElementsAre("id|INTEGER|0|NULL|1", "name|TEXT|0|NULL|0", "email|TEXT|0|NULL|0",
                          "phone|TEXT|0|NULL|0", "address|TEXT|0|NULL|0", "logo|TEXT|0|NULL|0",
                          "currency|TEXT|0|'USD'|0"));
  // The stock count's draft: one line per item, in the order first counted.
  EXPECT_THAT(columns_of(db, "count_draft"),
              ElementsAre("id|INTEGER|0|NULL|1", "started|TEXT|0|datetime('now')|0"));
  EXPECT_THAT(columns_of(db, "count_draft_line"),
              ElementsAre("seq|INTEGER|0|NULL|1", "item_id|INTEGER|0|NULL|0",
                          "counted|REAL|0|NULL|0", "on_hand_at_count|REAL|0|NULL|0"));
  // Each movement's money beside it, the movements' own table unchanged.
  EXPECT_THAT(columns_of(db, "movement_money"),
              ElementsAre("movement_id|INTEGER|0|NULL|1", "unit_cost|REAL|0|NULL|0",
                          "price|REAL|0|NULL|0"));
  // AUTOINCREMENT is what keeps ids from being handed out twice.
  EXPECT_THAT(db.text("SELECT sql FROM sqlite_master WHERE name='inventory'"),
              MatchesRegex(".*id INTEGER PRIMARY KEY AUTOINCREMENT.*"));
  EXPECT_THAT(db.text("SELECT sql FROM sqlite_master WHERE name='stock_log'"),
              MatchesRegex(".*id INTEGER PRIMARY KEY AUTOINCREMENT.*"));
  EXPECT_THAT(db.text("SELECT sql FROM sqlite_master WHERE name='business'"),
              ::testing::Not(::testing::HasSubstr("AUTOINCREMENT")));

  EXPECT_THAT(db.rows("SELECT id,name,email,phone,address,quote(logo),currency FROM business"),
              ElementsAre("1|My Business||||NULL|USD"));
}

class RestartTest : public StoreTest {};

TEST_F(RestartTest, SecondStartKeepsRowsAndRenamedBusiness) {
  const auto id = add_item({{"name", "Bolt"}, {"quantity", 4}});
  ok("adjust_stock", R"({"id":1,"change":2,"reason":"count"})");
  ok("save_business", R"({"business":{"name":"Acme","email":"a@acme.test","currency":"EUR"}})");
  const std::string before = db->snapshot();

  reopen();

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(
      ok("get_item", "{\"id\":" + std::to_string(id) + "}"),
      R"({"id":1,"name":"Bolt","sku":"","category":"","quantity":6,"unit_cost":0,)"
      R"("unit_price":0,"low_stock":0,"supplier":"","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
  EXPECT_EQ(ok("get_business"),
            R"({"name":"Acme","email":"a@acme.test","phone":"","address":"","logo":"",)"
            R"("currency":"EUR"})");
}

TEST_F(RestartTest, DeletedBusinessRowIsSeededAgain) {
  ok("save_business", R"({"business":{"name":"Acme"}})");
  db->exec("DELETE FROM business");
  EXPECT_EQ(error("get_business"), "Query returned no rows");

  reopen();

  EXPECT_THAT(db->rows("SELECT id,name,email,phone,address,quote(logo),currency FROM business"),
              ElementsAre("1|My Business||||NULL|USD"));
}

TEST_F(RestartTest, IdsOfDeletedRowsAreNeverHandedOutAgain) {
  add_item({{"name", "a"}});
  add_item({{"name", "b"}});
  const auto highest = add_item({{"name", "c"}});
  ok("adjust_stock", "{\"id\":" + std::to_string(highest) + ",\"change\":1,\"reason\":\"\"}");
  const std::string last_movement = db->text("SELECT max(id) FROM stock_log");
  ok("delete_item", "{\"id\":" + std::to_string(highest) + "}");
  reopen();

  EXPECT_EQ(add_item({{"name", "d"}}), highest + 1);
  ok("adjust_stock", R"({"id":1,"change":1,"reason":""})");
  EXPECT_EQ(db->text("SELECT max(id) FROM stock_log"),
            std::to_string(std::stoll(last_movement) + 1));
}

TEST_F(RestartTest, ColumnDefaultsFillARowInsertedWithANameOnly) {
  const std::string before = now_utc();
  db->exec("INSERT INTO inventory (name) VALUES ('bare')");
  const std::string after = now_utc();

  EXPECT_EQ(db->text("SELECT typeof(quantity)||typeof(unit_cost)||typeof(unit_price)||"
                     "typeof(low_stock)||'|'||quantity||unit_cost||unit_price||low_stock "
                     "FROM inventory"),
            "realrealrealreal|0.00.00.00.0");
  EXPECT_EQ(db->text("SELECT quote(sku)||quote(category)||quote(supplier)||quote(notes) "
                     "FROM inventory"),
            "NULLNULLNULLNULL");
  const std::string created = db->text("SELECT created_at FROM inventory");
  EXPECT_THAT(created, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_GE(created, before);
  EXPECT_LE(created, after);
  EXPECT_EQ(db->text("SELECT updated_at FROM inventory"), created);

  db->exec("INSERT INTO stock_log (item_id) VALUES (1)");
  EXPECT_THAT(db->text("SELECT created_at FROM stock_log"),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
}

// The working directory for one scope.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder)
      : m_saved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() { std::filesystem::current_path(m_saved); }

 private:
  std::filesystem::path m_saved;
};

// A data folder whose name starts with "file:" is a folder like any other,
// never a URI (which SQLite would open as another file, or in memory).
// The restore copies by the list of known tables: it must name every table
// the program makes, with every column in order and nothing more.
TEST(OpenStore, KnownTablesAreExactlyTheTablesTheStoreMakes) {
  TempDir dir;
  ASSERT_TRUE(open_store(dir / "data"));
  RawDb db(dir / "data" / "inventory.db");
  std::vector<std::string> known;
  for (const schema::KnownTable& table : schema::kKnownTables) {
    known.emplace_back(table.name);
    std::vector<std::string> columns;
    for (const schema::KnownColumn& column : table.columns) columns.emplace_back(column.name);
    EXPECT_EQ(db.rows(std::string("SELECT name FROM pragma_table_info('") + table.name +
                      "') ORDER BY cid"),
              columns)
        << table.name;
  }
  for (const char* derived : schema::kDerivedTables) known.emplace_back(derived);
  std::sort(known.begin(), known.end());
  EXPECT_EQ(db.rows("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                    "'sqlite_%' ORDER BY name"),
            known);
}

TEST(OpenStore, StoreInWriteAheadLogModeIsPutBackToTheRollbackJournal) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  {
    RawDb db(dir / "data" / "inventory.db");
    db.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES (1)");
  }
  auto store = open_store(dir / "data");
  ASSERT_TRUE(store) << store.error();
  RawDb db(dir / "data" / "inventory.db");
  EXPECT_EQ(db.text("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(db.text("SELECT x FROM t"), "1");
}

TEST(OpenStore, DataFolderNamedLikeAUriIsAPlainFolder) {
  TempDir dir;
  const InFolder here(dir.path());
  for (const char* folder : {"file::memory:", "file:shop?mode=memory", "file:other"}) {
    ScriptedDesktop desktop;
    {
      auto store = open_store(folder);
      ASSERT_TRUE(store) << folder << ": " << store.error();
      ASSERT_TRUE(invoke(**store, desktop, "save_item", R"({"item":{"name":"Bolt"}})").ok);
    }
    auto again = open_store(folder);
    ASSERT_TRUE(again) << folder << ": " << again.error();
    EXPECT_THAT(invoke(**again, desktop, "list_items", "").text,
                ::testing::StartsWith(R"([{"id":1,"name":"Bolt")"))
        << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / folder / "inventory.db")) << folder;
  }
  EXPECT_THAT(names_in(dir.path()),
              ElementsAre("file::memory:", "file:other", "file:shop?mode=memory"));
}

TEST(OpenStore, DirectoryThatCannotBeCreatedFailsWithTheSystemsText) {
  TempDir dir;
  write_file(dir / "occupied", "a file where a folder should be");

  auto store = open_store(dir / "occupied" / "com.corvantis.inventory");

  ASSERT_FALSE(store);
  EXPECT_THAT(store.error(), ::testing::HasSubstr("Not a directory"));
  EXPECT_EQ(read_file(dir / "occupied"), "a file where a folder should be");
}

// Tables made by something else are left as they are: start-up succeeds and
// the commands that need the missing columns fail with SQLite's text.
class ForeignTableTest : public StoreTest {
 protected:
  void before_open(RawDb& raw) override {
    raw.exec("CREATE TABLE inventory (id INTEGER PRIMARY KEY, title TEXT)");
    raw.exec("INSERT INTO inventory (title) VALUES ('kept')");
  }
};

TEST_F(ForeignTableTest, IsNotRepaired) {
  EXPECT_EQ(db->rows("SELECT * FROM inventory"), std::vector<std::string>{"1|kept"});
  EXPECT_EQ(error("list_items"), "no such column: name");
  EXPECT_EQ(error("save_item", R"({"item":{"name":"Bolt"}})"),
            "table inventory has no column named name");
  EXPECT_EQ(ok("get_log", R"({"id":1})"), "[]");
  EXPECT_EQ(ok("get_business").substr(0, 22), R"({"name":"My Business",)");
}

}  // namespace
}  // namespace corvantis::testing
