// Files built to turn a restore against the store, and files that are only
// unusual: each is refused with a text that says where it does not fit and
// the store is left as it was, or its data is restored and nothing else of
// it. Either way the store goes on working afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backups/backup_check.hpp"
#include "store/schema.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Three items, a movement each and a business row, under the program's own
// tables; setup runs first (a pragma that must come before any table),
// change after the rows are in.
void make_file(const fs::path& file, const std::string& setup, const std::string& change,
               std::string tables = schema::kTables) {
  // The file does not exist yet, so opening it makes it. The statements then run in a fixed order:
  // setup, tables, rows, change.
  RawDb db(file);
  if (!setup.empty()) db.exec(setup);
  db.exec(tables);
  // The item ids are given, but the movements get theirs from the table, 1 to 3 in order of
  // insertion. Each quantity equals its item's one movement (5, 12, 19), and the tests below count
  // on these numbers: Bolt at 5, Nut at 12, and all of them under 20.
  db.exec(
      "INSERT INTO inventory (id,name,sku,quantity,unit_cost) VALUES "
      "(1,'Bolt','B-1',5,0.25),(2,'Nut','N-1',12,0.1),(3,'Washer','W-1',19,0.05);"
      "INSERT INTO stock_log (item_id,change,reason) VALUES "
      "(1,5,'Stock in'),(2,12,'Stock in'),(3,19,'Stock in');"
      "INSERT INTO business (id,name,email,phone,address,currency) "
      "VALUES (1,'Hostile Shop','','','','EUR');");
  // Coming last, change finds the rows in place. A trigger it creates does not fire for the
  // inserts above, and an UPDATE has something to work on.
  if (!change.empty()) db.exec(change);
}

// Changes the first occurrence only, so from must be long enough to name the right place. A from
// that is not there fails the test, so a reworded schema cannot quietly turn a special file into
// an ordinary one. EXPECT is used because ASSERT needs a function that returns void.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The refusals are compared as whole texts, so this prefix must match to the letter. It has to
// stand above kHostile, whose entries are built from it when the program starts, in the order of
// the file.
const std::string kCannot = "This backup cannot be restored: ";

// One case of the table below. Whether refused is empty decides which half of the test's checks
// applies.
struct Hostile {
  const char* what;
  // The refusal's text; empty when the file's data is to be restored.
  std::string refused;
  // Runs inside the test, not when the table is built, so each route gets a freshly made file at
  // its own path.
  std::function<void(const fs::path&)> make;
};

// GoogleTest finds this by the type's namespace and uses it to print a failing case by its
// description; without it the struct would be shown as raw bytes.
void PrintTo(const Hostile& h, std::ostream* out) {
  *out << h.what;
}

// The row number in a refusal counts rows in the table and is not the row's key: the receipt whose
// first value is 3 is reported as row 1. Where a case has good rows ahead of the bad one, it also
// shows that those were let through.
const Hostile kHostile[] = {
    {"a trigger whose schema row says TRIGGER in capitals", "",
     [](const fs::path& file) {
       // Editing sqlite_master needs writable_schema. With the type in capitals, an exact
       // comparison with 'trigger' misses the row. Had the trigger come along, the first update of
       // an item would empty both tables, which the sale in store_works would bring out.
       make_file(file, "",
                 "CREATE TRIGGER wipe AFTER UPDATE ON inventory "
                 "BEGIN DELETE FROM inventory; DELETE FROM stock_log; END;"
                 "PRAGMA writable_schema=ON;"
                 "UPDATE sqlite_master SET type='TRIGGER' WHERE name='wipe';"
                 "PRAGMA writable_schema=OFF;");
     }},
    {"a trigger and a view", "",
     [](const fs::path& file) {
       // This trigger would fire while movements are copied in, so a restore that took it over
       // would end with no items in place of three. The view does no harm to the rows, but would
       // show up in the comparison with own_schema.
       make_file(file, "",
                 "CREATE TRIGGER wipe AFTER INSERT ON stock_log BEGIN DELETE FROM inventory; END;"
                 "CREATE VIEW cheap AS SELECT * FROM inventory WHERE unit_cost < 1;");
     }},
    {"an extra unique index on stock_log(item_id)", "",
     [](const fs::path& file) {
       // The index can be made because each item has one movement so far. Carried into the store,
       // it would refuse Bolt's second movement, the sale that store_works books.
       make_file(file, "", "CREATE UNIQUE INDEX one_movement ON stock_log(item_id)");
     }},
    {"a CHECK constraint on the quantity", "",
     [](const fs::path& file) {
       // The file's quantities, 19 at most, satisfy the constraint. store_works later saves a
       // quantity of 50, which would fail if the constraint had come along.
       make_file(file, "", "",
                 replaced(schema::kTables, "quantity REAL DEFAULT 0,",
                          "quantity REAL DEFAULT 0 CHECK(quantity < 20),"));
     }},
    {"an extra NOT NULL column", "",
     [](const fs::path& file) {
       // SQLite adds a NOT NULL column only with a default that is not null, hence the 'x'.
       make_file(file, "", "ALTER TABLE stock_log ADD COLUMN source TEXT NOT NULL DEFAULT 'x'");
     }},
    {"text in a number column",
     kCannot + "table inventory, row 2, column quantity holds text where a number belongs",
     [](const fs::path& file) {
       // A REAL column turns text that reads as a number into one, so '12' would not do here;
       // 'lots' stays text.
       make_file(file, "", "UPDATE inventory SET quantity='lots' WHERE name='Nut'");
     }},
    {"an infinite unit cost",
     kCannot + "table inventory, row 3, column unit_cost holds a number out of range",
     [](const fs::path& file) {
       // 9e999 is beyond the range of a double, and SQLite reads it as infinity.
       make_file(file, "", "UPDATE inventory SET unit_cost=9e999 WHERE name='Washer'");
     }},
    {"text for an id",
     kCannot + "table stock_log, row 1, column id holds text where a whole number belongs",
     [](const fs::path& file) {
       // The search text runs on into item_id so that it matches the id of stock_log and not that
       // of an earlier table.
       make_file(file, "", "",
                 replaced(schema::kTables, "id INTEGER PRIMARY KEY AUTOINCREMENT,\n  item_id",
                          "id TEXT PRIMARY KEY,\n  item_id"));
       // An id of type TEXT is not filled in by SQLite, so the rows went in with NULL ids. The
       // rowid behind them still counts 1 to 3 and gives 'M1', 'M2' and 'M3'.
       RawDb(file).exec("UPDATE stock_log SET id='M'||rowid");
     }},
    {"an id beyond what the page tells apart",
     kCannot + "table inventory, row 3, column id holds an id out of range",
     [](const fs::path& file) {
       // This is 2^53 + 1, the first whole number a double cannot hold: it would turn into
       // 9007199254740992, the id next to it.
       make_file(file, "", "UPDATE inventory SET id=9007199254740993 WHERE id=3");
     }},
    {"the highest id as the next one to hand out", "",
     [](const fs::path& file) {
       // An AUTOINCREMENT table whose sequence stands at the largest 64-bit integer refuses the
       // next insert. The new item in store_works shows that the restore did not take this value
       // over.
       make_file(file, "",
                 "UPDATE sqlite_sequence SET seq=9223372036854775807 WHERE name='inventory'");
     }},
    {"binary data in a text column",
     kCannot + "table stock_log, row 3, column reason holds binary data where text belongs",
     [](const fs::path& file) {
       // SQLite stores a blob as it is, even in a TEXT column.
       make_file(file, "", "UPDATE stock_log SET reason=x'00ff' WHERE id=3");
     }},
    {"a counted item twice in the count draft",
     kCannot + "table count_draft_line, row 2: UNIQUE constraint failed: count_draft_line.item_id",
     [](const fs::path& file) {
       // The file declares its own count_draft_line without a UNIQUE constraint, so item 2 can go
       // in twice here. The refusal carries SQLite's own constraint message and names no column,
       // unlike those for a bad value.
       make_file(file, "",
                 "CREATE TABLE count_draft (id INTEGER PRIMARY KEY, started TEXT);"
                 "CREATE TABLE count_draft_line (seq INTEGER PRIMARY KEY, item_id INTEGER, "
                 "counted REAL);"
                 "INSERT INTO count_draft (id) VALUES (1);"
                 "INSERT INTO count_draft_line (item_id,counted) VALUES (2,4),(2,5);");
     }},
    // Values of the right kind that the commands themselves refuse.
    {"a label calibration of 1000 mm",
     kCannot + "table label_calibration, row 2, column offset_y holds a value the program refuses: "
               "The calibration offset must be between -20 and 20 mm",
     [](const fs::path& file) {
       // The first row holds -20 and the second 20 ahead of its 1000, so the limits themselves
       // must pass and only offset_y of row 2 is at fault.
       make_file(file, "",
                 std::string(schema::kLabelTables) +
                     "INSERT INTO label_calibration VALUES ('avery-l7160',1.5,-20),"
                     "('avery-l7651',20,1000);");
     }},
    {"a label sheet of zero size",
     kCannot + "table label_sheet, row 1, column page_width holds a value the program refuses: "
               "The page must be between 0 and 1000 mm each way",
     [](const fs::path& file) {
       // Several sizes are zero, but one refusal is expected, for page_width. Zero itself lies
       // outside the allowed range.
       make_file(file, "",
                 std::string(schema::kLabelTables) +
                     "INSERT INTO label_sheet (name,page_width,page_height,label_width,"
                     "label_height,columns,rows,left_offset,top_offset,pitch_x,pitch_y) "
                     "VALUES ('Nothing',0,0,0,0,1,1,0,0,0,0);");
     }},
    {"a label sheet of 1000 columns",
     kCannot + "table label_sheet, row 1, column columns holds a value the program refuses: "
               "The sheet must have 1 to 100 columns and rows",
     [](const fs::path& file) {
       // All but the column count is in order: 999 steps of 0.2 mm plus a label of 0.1 mm make
       // 199.9 mm, which fits a page 210 mm wide, and the pitch exceeds the label. So the refusal
       // can only come from the limit on columns.
       make_file(file, "",
                 std::string(schema::kLabelTables) +
                     "INSERT INTO label_sheet (name,page_width,page_height,label_width,"
                     "label_height,columns,rows,left_offset,top_offset,pitch_x,pitch_y) "
                     "VALUES ('Many',210,297,0.1,10,1000,1,0,0,0.2,10);");
     }},
    {"an order in a state the program does not know",
     kCannot + "table purchase_order, row 2, column state holds a value the program refuses: "
               "An order is a draft, sent or cancelled",
     [](const fs::path& file) {
       make_file(file, "",
                 std::string(schema::kOrderTables) +
                     "INSERT INTO purchase_order (supplier,state) VALUES "
                     "('Acme','sent'),('Acme','exploded');");
     }},
    {"an order line of a negative quantity",
     kCannot +
         "table purchase_order_line, row 1, column quantity holds a value the program refuses: "
         "A quantity or unit cost must be a number of 0 or more",
     [](const fs::path& file) {
       // A quantity of 0 is accepted in an order line, as a later case shows; it is the sign that
       // counts here.
       make_file(file, "",
                 std::string(schema::kOrderTables) +
                     "INSERT INTO purchase_order (supplier) VALUES ('Acme');"
                     "INSERT INTO purchase_order_line (order_id,item_id,quantity,unit_cost) "
                     "VALUES (1,1,-3,0.5);");
     }},
    {"a label sheet whose labels overlap",
     kCannot + "table label_sheet, row 1, column pitch_x holds a value the program refuses: "
               "The pitch must be at least the label's size, or labels would overlap",
     [](const fs::path& file) {
       // Labels 63.5 mm wide at a pitch of 50 mm would overlap by 13.5 mm. The sheet still fits
       // the page, and pitch_y equal to the label's height is allowed, so pitch_x is the only
       // fault.
       make_file(file, "",
                 std::string(schema::kLabelTables) +
                     "INSERT INTO label_sheet (name,page_width,page_height,label_width,"
                     "label_height,columns,rows,left_offset,top_offset,pitch_x,pitch_y) "
                     "VALUES ('Tight',210,297,63.5,38.1,3,7,7.2,15.1,50,38.1);");
     }},
    {"a label sheet whose labels run off the page",
     kCannot + "table label_sheet, row 2, column page_height holds a value the program refuses: "
               "The labels do not fit on the page",
     [](const fs::path& file) {
       // Seven rows end at 15.1 + 7 * 38.1 = 281.8 mm, within the 297 mm page; eight end at 319.9
       // mm. So 'Mine' passes and 'Long' is refused.
       make_file(file, "",
                 std::string(schema::kLabelTables) +
                     "INSERT INTO label_sheet (name,page_width,page_height,label_width,"
                     "label_height,columns,rows,left_offset,top_offset,pitch_x,pitch_y) "
                     "VALUES ('Mine',210,297,63.5,38.1,3,7,7.2,15.1,66,38.1),"
                     "('Long',210,297,63.5,38.1,3,8,7.2,15.1,66,38.1);");
     }},
    {"a count line of a negative count",
     kCannot + "table count_draft_line, row 1, column counted holds a value the program refuses: "
               "A count must be zero or more",
     [](const fs::path& file) {
       make_file(file, "",
                 std::string(schema::kCountDraftTables) +
                     "INSERT INTO count_draft (id) VALUES (1);"
                     "INSERT INTO count_draft_line (item_id,counted) VALUES (2,-4);");
     }},
    {"a receipt of nothing",
     kCannot + "table purchase_order_receipt, row 1, column quantity holds a value the program "
               "refuses: A received quantity must be a number above 0",
     [](const fs::path& file) {
       // Unlike an order line, a receipt may not have a quantity of 0.
       make_file(file, "",
                 std::string(schema::kOrderTables) +
                     "INSERT INTO purchase_order (supplier,state) VALUES ('Acme','sent');"
                     "INSERT INTO purchase_order_receipt VALUES (3,1,1,0);");
     }},
    {"a receipt at a negative cost",
     kCannot + "table purchase_order_receipt_cost, row 2, column unit_cost holds a value the "
               "program refuses: A quantity or unit cost must be a number of 0 or more",
     [](const fs::path& file) {
       // Both receipts are in order, so the check has to reach the costs, where the second is
       // negative.
       make_file(file, "",
                 std::string(schema::kOrderTables) +
                     "INSERT INTO purchase_order (supplier,state) VALUES ('Acme','sent');"
                     "INSERT INTO purchase_order_receipt VALUES (3,1,1,2),(4,1,1,2);"
                     "INSERT INTO purchase_order_receipt_cost VALUES (3,15),(4,-15);");
     }},
    {"a sale at a negative price",
     kCannot + "table movement_money, row 2, column price holds a value the program refuses: "
               "price must be a number of at least 0",
     [](const fs::path& file) {
       // The first row shows that a price of NULL is accepted: a movement need not have one.
       make_file(file, "",
                 std::string(schema::kMoneyTables) +
                     "INSERT INTO movement_money VALUES (1,0.25,NULL),(2,0.1,-5),(3,0.05,1);");
     }},
    {"a movement's cost held as text",
     kCannot + "table movement_money, row 1, column unit_cost holds text where a number belongs",
     [](const fs::path& file) {
       make_file(file, "",
                 std::string(schema::kMoneyTables) +
                     "INSERT INTO movement_money VALUES (1,'cheap',NULL);");
     }},
    {"a correction of a kind the program does not make",
     kCannot + "table movement_link, row 1, column kind holds a value the program refuses: "
               "A correction is a reversal or an undo",
     [](const fs::path& file) {
       make_file(file, "",
                 std::string(schema::kCorrectionTables) +
                     "INSERT INTO movement_link VALUES (3,2,'redo');");
     }},
    {"orders and label sheets the program would make", "",
     [](const fs::path& file) {
       // Values right at the limits, which must be let through: offsets of -20 and 20, and an
       // order line with quantity and cost of 0. This guards against checks that are too strict.
       make_file(file, "",
                 std::string(schema::kLabelTables) + schema::kOrderTables +
                     "INSERT INTO label_sheet (name,page_width,page_height,label_width,"
                     "label_height,columns,rows,left_offset,top_offset,pitch_x,pitch_y) "
                     "VALUES ('Mine',210,297,63.5,38.1,3,7,7.2,15.1,66,38.1);"
                     "INSERT INTO label_calibration VALUES ('avery-l7160',-20,20);"
                     "INSERT INTO purchase_order (supplier,state) VALUES ('Acme','cancelled');"
                     "INSERT INTO purchase_order_line (order_id,item_id,quantity,unit_cost) "
                     "VALUES (1,1,0,0);");
     }},
    {"a view in the place of the inventory table", backups::kNotABackup,
     [](const fs::path& file) {
       // The view has the same name and columns as the table, so a plain SELECT would work on it.
       // The refusal must come from looking at what kind of object it is, and its text lacks the
       // usual prefix.
       make_file(file, "",
                 "ALTER TABLE inventory RENAME TO goods;"
                 "CREATE VIEW inventory AS SELECT * FROM goods;");
     }},
    {"a UTF-16 database", "",
     [](const fs::path& file) { make_file(file, "PRAGMA encoding='UTF-16le'", ""); }},
    {"a database in write-ahead-log mode with 64 KB pages", "",
     [](const fs::path& file) {
       // The page size has to come first, as SQLite does not change it once the database is in WAL
       // mode.
       make_file(file, "PRAGMA page_size=65536; PRAGMA journal_mode=WAL", "");
     }},
    {"a large foreign table", "",
     [](const fs::path& file) {
       // About 8 MB of random bytes, far above the 1 MiB the restored store may take up at the end
       // of the test.
       make_file(file, "",
                 "CREATE TABLE cargo (x BLOB);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<8000) "
                 "INSERT INTO cargo SELECT randomblob(1000) FROM n;");
     }},
};

// The two ways a file reaches a restore: picked by its path, or named from the backup folder.
enum class Route { chosen_file, listed_backup };

class RestoreHostileTest : public StoreTest,
                           public ::testing::WithParamInterface<std::tuple<Hostile, Route>> {
 protected:
  fs::path folder() const { return data_dir() / "backups"; }

  std::vector<std::string> folder_files() {
    std::vector<std::string> names;
    std::error_code ignored;
    // With an error code, a folder that is not there gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder(), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified, and these lists are compared with ==.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The schema of a store the program has just made.
  std::vector<std::string> own_schema() {
    // The locals are destroyed in reverse order, so the raw connection and the store go before the
    // directory they use.
    TempDir fresh;
    auto made = open_store(fresh / "data");
    // What is streamed is evaluated only on failure, so error() is not called on a store that did
    // open.
    EXPECT_TRUE(made) << made.error();
    RawDb raw(fresh / "data" / kStoreFileName);
    return raw.rows("SELECT type,name,tbl_name,sql FROM sqlite_master ORDER BY type,name");
  }

  // A sale, a save, a new item and the list, all as the page makes them,
  // in a store that holds Bolt (id 1) and items_before items in all.
  void store_works(double bolts, std::size_t items_before) {
    // The reply is the new quantity: 7 - 2 = 5 after a refusal, 5 - 2 = 3 after a restore.
    EXPECT_EQ(json::parse(ok("adjust_stock", R"({"id":1,"change":-2,"reason":"Sale"})")),
              bolts - 2);
    EXPECT_EQ(ok("save_item", R"({"item":{"id":1,"name":"Bolt","quantity":50}})"), "1");
    // Only a lower bound, since the new id may skip numbers but must not reuse that of an item in
    // the store.
    EXPECT_GT(add_item({{"name", "Hinge"}, {"quantity", 3}}), static_cast<int>(items_before));
    const json items = json::parse(ok("list_items"));
    // A wrong count ends this helper before items[0] is read, but not the test that called it.
    ASSERT_EQ(items.size(), items_before + 1) << items.dump();
    EXPECT_EQ(items[0]["name"], "Bolt");
    EXPECT_EQ(items[0]["quantity"], 50);
    EXPECT_EQ(json::parse(ok("get_log", R"({"id":1})"))[0]["reason"], "Sale");
  }
};

TEST_P(RestoreHostileTest, IsRefusedOrRestoredCleanAndTheStoreWorksAfter) {
  const auto& [hostile, route] = GetParam();
  // The store as it is: Bolt, and a backup of it so the folder exists.
  ASSERT_EQ(add_item({{"name", "Bolt"}, {"quantity", 7}}), 1);
  ok("create_backup");
  // A listed backup is restored by its bare name, so the file has to lie in the backup folder
  // under a name of the form backups have.
  const fs::path file = route == Route::chosen_file
                            ? dir / "chosen.db"
                            : folder() / "inventory-2026-01-02T03-04-05Z-manual.db";
  hostile.make(file);
  ASSERT_TRUE(fs::exists(file));
  // Both records are taken after the file is made. On the listed route it already counts among the
  // folder's files, so any difference later is the restore's doing.
  const std::string before = db->snapshot();
  const auto files = folder_files();

  // The comma operator sets the path to be chosen before the command runs, and the value of the
  // expression is the command's reply.
  const Reply reply = route == Route::chosen_file
                          ? (desktop.open_path = file.string(), call("restore_backup_file"))
                          : call("restore_backup", json{{"name", file.filename().string()}}.dump());

  if (!hostile.refused.empty()) {
    ASSERT_FALSE(reply.ok) << "restored";
    EXPECT_EQ(reply.text, hostile.refused);
    EXPECT_EQ(db->snapshot(), before);
    EXPECT_EQ(folder_files(), files) << "no before-restore backup for a refused file";
    // The store still holds its own single Bolt with a quantity of 7.
    store_works(7, 1);
  } else {
    ASSERT_TRUE(reply.ok) << reply.text;
    const json items = json::parse(ok("list_items"));
    // The count must be right before the items are indexed.
    ASSERT_EQ(items.size(), 3u) << items.dump();
    EXPECT_EQ(items[0]["name"], "Bolt");
    EXPECT_EQ(items[1]["quantity"], 12);
    EXPECT_EQ(json::parse(ok("get_business"))["name"], "Hostile Shop");
    // Bolt is now the file's, with a quantity of 5, among three items.
    store_works(5, 3);
    // Nothing of the file but its rows: the tables, indexes and sequence
    // table are those the program makes, in the program's own words.
    EXPECT_EQ(db->rows("SELECT type,name,tbl_name,sql FROM sqlite_master ORDER BY type,name"),
              own_schema());
  }
  // A connection of its own reads the settings from the store's file. Encoding, page size and WAL
  // mode are kept in a database file, so a restore that put the backup in the store's place would
  // bring them along.
  RawDb fresh(db_file());
  EXPECT_EQ(fresh.text("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(fresh.text("PRAGMA encoding"), "UTF-8");
  EXPECT_EQ(fresh.text("PRAGMA page_size"), "4096");
  EXPECT_EQ(fresh.text("PRAGMA integrity_check"), "ok");
  EXPECT_LT(fs::file_size(db_file()), 1u << 20) << "a foreign table came along";
  for (const std::string& name : folder_files()) {
    // SQLite makes -wal and -shm files beside a database in WAL mode, even one that is only read.
    EXPECT_FALSE(name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with(".part"))
        << name << " left in the backup folder";
  }
  // And the next start finds it the same.
  reopen();
  // store_works added one item in either case: 3 + 1 after a restore, 1 + 1 after a refusal.
  EXPECT_EQ(json::parse(ok("list_items")).size(), hostile.refused.empty() ? 4u : 2u);
}

// Combine runs each case by both routes, so the outcome may not depend on how the file was
// reached.
INSTANTIATE_TEST_SUITE_P(Cases, RestoreHostileTest,
                         ::testing::Combine(::testing::ValuesIn(kHostile),
                                            ::testing::Values(Route::chosen_file,
                                                              Route::listed_backup)));

// A backup made before the count draft existed restores with it empty; one
// made during a count brings the count back.
TEST_F(StoreTest, CountDraftIsRestoredWhenTheBackupHasItAndEmptyWhenNot) {
  const fs::path without = dir / "before-count.db";
  make_file(without, "", "");
  const fs::path with = dir / "during-count.db";
  // Item 3 goes in before item 1, so the check below can tell whether the lines keep their order
  // of counting or were sorted by item.
  make_file(with, "",
            std::string(schema::kCountDraftTables) +
                "INSERT INTO count_draft (id,started) VALUES (1,'2026-01-01 10:00:00');"
                "INSERT INTO count_draft_line (item_id,counted) VALUES (3,4),(1,2);");
  add_item({{"name", "Hinge"}});
  // Gives the store a count of its own, which the restore has to replace and not merge with the
  // file's.
  ok("set_count", R"({"id":1,"counted":9})");

  desktop.open_path = with.string();
  ok("restore_backup_file");
  EXPECT_EQ(db->rows("SELECT item_id,counted FROM count_draft_line ORDER BY seq"),
            (std::vector<std::string>{"3|4", "1|2"}));
  EXPECT_EQ(db->text("SELECT started FROM count_draft"), "2026-01-01 10:00:00");

  // The store now holds the two restored lines, so an empty draft afterwards means the restore
  // cleared them although the file has no table for them.
  desktop.open_path = without.string();
  ok("restore_backup_file");
  EXPECT_EQ(db->text("SELECT count(*) FROM count_draft_line"), "0");
  EXPECT_EQ(db->text("SELECT count(*) FROM count_draft"), "0");
  // Item 2 is the file's Nut; a new count can start after the draft was emptied.
  ok("set_count", R"({"id":2,"counted":1})");
}

// A backup made before movements kept their money restores with each
// movement at its item's unit cost and the time of that noted; a backup
// with money brings its own.
TEST_F(StoreTest, MovementsOfABackupFromBeforeTheirMoneyTakeTheirItemsCost) {
  const fs::path without = dir / "before-money.db";
  make_file(without, "", "");
  const fs::path with = dir / "with-money.db";
  // Movement 1 cost 0.2 while its item costs 0.25, so the result shows whether the file's own
  // money was used or filled in from the item.
  make_file(with, "",
            std::string(schema::kMoneyTables) +
                "INSERT INTO movement_money VALUES (1,0.2,NULL),(2,0.1,0.5),(3,0.05,NULL);"
                "INSERT INTO money_recorded VALUES (1,'2025-01-01 00:00:00');");
  add_item({{"name", "Hinge"}, {"quantity", 1}});
  // Leaves a price of 9 in the store, which must be gone after the restore.
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Sale","price":9})");

  desktop.open_path = without.string();
  ok("restore_backup_file");
  // The costs are those of the three items. The prices stay NULL, as the file does not tell what
  // was paid.
  EXPECT_EQ(db->rows("SELECT movement_id, unit_cost, price FROM movement_money ORDER BY 1"),
            (std::vector<std::string>{"1|0.25|NULL", "2|0.1|NULL", "3|0.05|NULL"}));
  const std::string since = db->text("SELECT since FROM money_recorded WHERE id=1");
  // A time such as '2025-01-01 00:00:00' has 19 characters. With a fixed width, comparing as text
  // below is comparing by time.
  EXPECT_EQ(since.size(), 19u) << since;
  EXPECT_LE(since, now_utc());

  desktop.open_path = with.string();
  ok("restore_backup_file");
  EXPECT_EQ(db->rows("SELECT movement_id, unit_cost, price FROM movement_money ORDER BY 1"),
            (std::vector<std::string>{"1|0.2|NULL", "2|0.1|0.5", "3|0.05|NULL"}));
  EXPECT_EQ(db->text("SELECT since FROM money_recorded"), "2025-01-01 00:00:00");
  // And the store records the next movement's money as it books it.
  ok("adjust_stock", R"({"id":2,"change":-1,"reason":"Sale","price":0.3})");
  // The file brought movements 1 to 3, so the sale is number 4: Nut's unit cost of 0.1 and the
  // price given.
  EXPECT_EQ(db->rows("SELECT unit_cost, price FROM movement_money WHERE movement_id=4"),
            std::vector<std::string>{"0.1|0.3"});
}

// A backup made before purchase orders existed restores with none.
TEST_F(StoreTest, OrdersAreEmptyAfterRestoringABackupFromBeforeThem) {
  const fs::path without = dir / "before-orders.db";
  make_file(without, "", "");
  add_item({{"name", "Hinge"}});
  // An order with a line, so that both tables have something the restore must remove.
  ok("save_order", R"({"order":{"supplier":"Acme","lines":[{"id":1,"quantity":2}]}})");

  desktop.open_path = without.string();
  ok("restore_backup_file");
  EXPECT_EQ(ok("list_orders"), "[]");
  // Counted in the table itself, as lines left without their order need not show in the list.
  EXPECT_EQ(db->text("SELECT count(*) FROM purchase_order_line"), "0");
}

}  // namespace
}  // namespace corvantis::testing
