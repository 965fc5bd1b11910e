#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

#include "support/store_fixture.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class ImportTest : public StoreTest {
 protected:
  json preview(const std::string& text) {
    return json::parse(
        ok("preview_import", json{{"text", text}, {"file_name", "stock.csv"}}.dump()));
  }
  Reply import(const std::string& text, const std::string& file_name = "stock.csv") {
    return call("import_csv", json{{"text", text}, {"file_name", file_name}}.dump());
  }
  json imported(const std::string& text, const std::string& file_name = "stock.csv") {
    const Reply reply = import(text, file_name);
    EXPECT_TRUE(reply.ok) << reply.text;
    return reply.ok ? json::parse(reply.text) : json();
  }
  // Every item as "name|sku|category|quantity|unit_cost|unit_price|low_stock|supplier|notes", by
  // id.
  std::vector<std::string> items() {
    return db->rows(
        "SELECT name,sku,category,quantity,unit_cost,unit_price,low_stock,supplier,notes "
        "FROM inventory ORDER BY id");
  }
  std::vector<std::string> movements() {
    return db->rows("SELECT item_id,change,reason FROM stock_log ORDER BY id");
  }
  std::vector<std::string> errors(const json& preview) {
    std::vector<std::string> out;
    for (const json& e : preview["errors"]) out.push_back(e["message"]);
    return out;
  }
  fs::path backups() const { return data_dir() / "backups"; }
};

// -- Reading --------------------------------------------------------------

struct Mapping {
  std::string header;
  std::vector<json> fields;  // per column, a key or null
};

TEST_F(ImportTest, HeaderNamesMapToFieldsWithoutCaseOrSurroundingSpace) {
  const std::vector<Mapping> cases = {
      {"Name,SKU,Category,Quantity,Unit Cost,Unit Price,Low Stock At,Stock Value (cost),Supplier,"
       "Notes",
       {"name", "sku", "category", "quantity", "unit_cost", "unit_price", "low_stock", nullptr,
        "supplier", "notes"}},
      {" name , CODE,Qty,cost,PRICE,Reorder Level,Vendor",
       {"name", "sku", "quantity", "unit_cost", "unit_price", "low_stock", "supplier"}},
      {"Name,Item code,Quantity on hand,Cost price,Sell price,Reorder point",
       {"name", "sku", "quantity", "unit_cost", "unit_price", "low_stock"}},
      {"Name,Barcode,On hand,Sale price,Min",
       {"name", "sku", "quantity", "unit_price", "low_stock"}},
      {"Name,Stock,Retail price,Minimum", {"name", "quantity", "unit_price", "low_stock"}},
      {"Name,Low-stock alert at", {"name", "low_stock"}},
      {"Product,Qty", {"name", "quantity"}},
      {"Item,Qty", {"name", "quantity"}},
      {"Description,Qty", {"name", "quantity"}},
      {"Item,Name,Description", {nullptr, "name", nullptr}},
      {"Product,Description", {"name", nullptr}},
      {"Name,Colour,Qty,Weight", {"name", nullptr, "quantity", nullptr}},
      {"Name,Cost,Unit Cost,SKU,Code", {"name", "unit_cost", nullptr, "sku", nullptr}},
  };
  for (const Mapping& c : cases) {
    const json got = preview(c.header + "\n");
    std::vector<json> fields;
    for (const json& column : got["columns"]) fields.push_back(column["field"]);
    EXPECT_EQ(fields, c.fields) << c.header;
  }
  EXPECT_EQ(preview(" Qty ,Name\n")["columns"][0]["header"], "Qty");
}

TEST_F(ImportTest, AFileWithoutANameColumnIsRefused) {
  for (const char* header : {"SKU,Qty\nB-1,5\n", "Title,Qty\n", "Names,Qty\n"}) {
    EXPECT_EQ(error("preview_import", json{{"text", header}, {"file_name", "x.csv"}}.dump()),
              "The file has no Name column")
        << header;
    EXPECT_EQ(import(header).text, "The file has no Name column");
  }
  EXPECT_THAT(items(), IsEmpty());
}

struct NumberCell {
  std::string cell;
  double value;
};

TEST_F(ImportTest, NumbersArePlainDecimalsWithAnOptionalCurrencySymbol) {
  const std::vector<NumberCell> cases = {
      {"5", 5},
      {" 5 ", 5},
      {"+5", 5},
      {"-5", -5},
      {"2.50", 2.5},
      {".5", 0.5},
      {"5.", 5},
      {"0", 0},
      {"$5", 5},
      {"$ 5", 5},
      {"-$5.25", -5.25},
      {"$-5.25", -5.25},
      {"€5", 5},
      {"£5", 5},
      {"C$5", 5},
      {"A$5", 5},
      {"₦5", 5},
      {"R5", 5},
      {"R 5", 5},
      {"KSh 5", 5},
      {"GH₵5", 5},
      {"CFA 5", 5},
      {"₹5", 5},
      {"MX$5", 5},
      {"R$5", 5},
      {"¥5", 5},
      {"₱5", 5},
      {"\u00A05\u00A0", 5},
      {"0.1", 0.1},
      {"1234567.8901234567", 1234567.8901234567},
      {"100000000000000000000", 1e20},
      {"0.00000015", 1.5e-7},
  };
  for (const NumberCell& c : cases) {
    const std::string name = "n" + std::to_string(&c - cases.data());
    const json got = imported("Name,Quantity\n" + name + ",\"" + c.cell + "\"\n");
    EXPECT_EQ(got["created"], 1) << c.cell;
    EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE name='" + name + "'"), c.value)
        << c.cell;
  }
}

TEST_F(ImportTest, AnythingElseInANumberColumnIsARowErrorNamingLineColumnAndText) {
  const std::vector<std::string> cells = {
      "about 5", "5 USD", "5$",   "$$5", "--5", "+-5", "1e5",  "1,234.5", "1 234", "0x10",
      "nan",     "inf",   "five", ".",   "$",   "-",   "5..2", "2,50",    "(5)",   "US$5",
  };
  std::string text = "Name,Qty\n";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    text += "n" + std::to_string(i) + ",\"" + cells[i] + "\"\n";
  }
  const json got = preview(text);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    expected.push_back("line " + std::to_string(i + 2) + ": Qty \"" + cells[i] +
                       "\" is not a number");
  }
  EXPECT_EQ(errors(got), expected);
  EXPECT_EQ(got["create"], 0);
}

TEST_F(ImportTest, ANumberBeyondTheDoubleRangeIsOutOfRange) {
  const std::string huge = "1" + std::string(400, '0');
  const json got = preview("Name,Cost\nBolt," + huge + "\n");
  EXPECT_THAT(errors(got),
              ElementsAre("line 2: Cost \"" + huge.substr(0, 40) + "\u2026\" is out of range"));
  // Finite on its own, but quantity × cost has no stock value.
  EXPECT_THAT(errors(preview("Name,Qty,Cost\nBolt,1" + std::string(200, '0') + ",1" +
                             std::string(200, '0') + "\n")),
              ElementsAre("line 2: stock value is out of range"));
}

TEST_F(ImportTest, DecimalCommaOnlyWithSemicolons) {
  EXPECT_EQ(imported("Name;Qty;Cost\nBolt;1,5;€2,50\nNut;2.25;3\n")["created"], 2);
  EXPECT_THAT(items(), ElementsAre("Bolt|||1.5|2.5|0|0||", "Nut|||2.25|3|0|0||"));
  EXPECT_THAT(errors(preview("Name,Qty\nWasher,\"1,5\"\n")),
              ElementsAre("line 2: Qty \"1,5\" is not a number"));
  EXPECT_THAT(errors(preview("Name\tQty\nWasher\t1,5\n")),
              ElementsAre("line 2: Qty \"1,5\" is not a number"));
}

TEST_F(ImportTest, TextCellsAreStoredExactlyAsWritten) {
  const std::string notes = "  line one,\r\nline \"two\"\nthird\t=SUM(A1) · 漢字  ";
  std::string quoted;
  for (char c : notes) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  imported("\xEF\xBB\xBFName,Category,Notes\r\n  Bolt  ,=Tools,\"" + quoted + "\"\r\n");
  EXPECT_THAT(items(), ElementsAre("  Bolt  ||=Tools|0|0|0|0||" + notes));
}

TEST_F(ImportTest, ErrorLinesAreWhereTheRowStartsInTheFile) {
  const json got =
      preview("Name,Notes,Qty\n\nA,\"two\nlines\",1\n\r\nB,\"x\",bad\nC,\"y\nz\",1\n,,1\n");
  EXPECT_THAT(errors(got), ElementsAre("line 6: Qty \"bad\" is not a number",
                                       "line 9: a new item needs a name"));
  EXPECT_EQ(got["rows"], 4);
}

// -- Matching ---------------------------------------------------------------

TEST_F(ImportTest, ARowWithASkuUpdatesTheItemWithThatSku) {
  add_item({{"name", "Old name"}, {"sku", " B-1 "}, {"quantity", 3}});
  add_item({{"name", "Bolt"}, {"sku", ""}, {"quantity", 1}});
  const json got = imported("Name,SKU\nBolt,B-1\n");
  EXPECT_EQ(got, (json{{"created", 0}, {"updated", 1}, {"unchanged", 0}}));
  // Found by the trimmed SKU, the item takes the file's name and SKU.
  EXPECT_THAT(items(), ElementsAre("Bolt|B-1||3|0|0|0||", "Bolt|||1|0|0|0||"));
}

// One SKU rule everywhere: trimmed, ASCII letters compared without case; an
// item found keeps its own spelling (trimmed), a new item stores the SKU trimmed.
TEST_F(ImportTest, SkusMatchByTheOneRuleAndAreStoredTrimmed) {
  struct Case {
    std::string stored;  // the store's item "Old" has this SKU; empty: no item
    std::string file;    // the file's SKU cell for "New"
    std::vector<std::string> expected;
    const char* reason;
  };
  const Case cases[] = {
      {"ABC-1", "abc-1 ", {"New|ABC-1||5|0|0|0||"}, "case and spaces: the same SKU"},
      {" B-1 ", "B-1", {"New|B-1||5|0|0|0||"}, "a stored SKU with spaces is trimmed"},
      {"", "  N-1\t", {"New|N-1||5|0|0|0||"}, "a new item's SKU is stored trimmed"},
      {"\u00C4B",
       "\u00E4b",
       {"Old|\u00C4B||0|0|0|0||", "New|\u00E4b||5|0|0|0||"},
       "only ASCII letters ignore case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    db->exec("DELETE FROM inventory");
    if (!c.stored.empty()) add_item({{"name", "Old"}, {"sku", c.stored}});
    imported("Name,SKU,Quantity\nNew,\"" + c.file + "\",5\n");
    EXPECT_EQ(items(), c.expected);
  }
}

TEST_F(ImportTest, ASkuNoItemHasCreatesAnItem) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  EXPECT_EQ(imported("Name,SKU\nBolt,B-2\n")["created"], 1);
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(ImportTest, ARowWithoutSkuUpdatesTheOnlyItemOfThatNameWithoutSku) {
  add_item({{"name", " Bolt "}, {"sku", "  "}, {"quantity", 1}});
  add_item({{"name", "Bolt"}, {"sku", "B-9"}, {"quantity", 2}});
  const json got = imported("Name,SKU,Qty\nBolt,,5\n");
  EXPECT_EQ(got["updated"], 1);
  EXPECT_THAT(items(), ElementsAre("Bolt|  ||5|0|0|0||", "Bolt|B-9||2|0|0|0||"));
}

TEST_F(ImportTest, AKeyThatFindsTwoItemsIsARowError) {
  add_item({{"name", "A"}, {"sku", "B-1"}});
  add_item({{"name", "B"}, {"sku", " B-1"}});
  add_item({{"name", "Nut"}});
  add_item({{"name", " Nut"}});
  const json got = preview("Name,SKU\nX,B-1\nNut,\n");
  EXPECT_THAT(errors(got), ElementsAre("line 2: 2 items have the SKU \"B-1\"",
                                       "line 3: 2 items have the name \"Nut\""));
}

TEST_F(ImportTest, TheSameKeyTwiceInTheFileIsAnErrorOnTheSecond) {
  const json got = preview("Name,SKU\nA,B-1\nB, B-1 \nNut,\n Nut ,\nC,B-1\nNut,N-1\n");
  EXPECT_THAT(errors(got), ElementsAre("line 3: same SKU as line 2", "line 5: same name as line 4",
                                       "line 6: same SKU as line 2"));
  EXPECT_EQ(got["create"], 3);
}

TEST_F(ImportTest, ANewItemNeedsAName) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const json got = preview("Name,SKU,Qty\n,B-1,4\n,B-2,4\n  ,B-3,1\n,,5\n");
  EXPECT_THAT(errors(got),
              ElementsAre("line 3: a new item needs a name", "line 4: a new item needs a name",
                          "line 5: a new item needs a name"));
  EXPECT_EQ(got["update"], 1) << "an existing item keeps its name";
}

TEST_F(ImportTest, BlankCellsAndMissingColumnsLeaveValuesAndNewItemsGetTheEditorsDefaults) {
  add_item({{"name", "Bolt"},
            {"sku", "B-1"},
            {"category", "Fixings"},
            {"quantity", 7},
            {"unit_cost", 0.5},
            {"unit_price", 1},
            {"low_stock", 2},
            {"supplier", "Acme"},
            {"notes", "zinc"}});
  const json got = imported("Name,SKU,Category,Qty,Cost,Notes\n,B-1,  ,, ,Steel\nNut,,,,,\n");
  EXPECT_EQ(got, (json{{"created", 1}, {"updated", 1}, {"unchanged", 0}}));
  EXPECT_THAT(items(), ElementsAre("Bolt|B-1|Fixings|7|0.5|1|2|Acme|Steel", "Nut|||0|0|0|0||"));
}

TEST_F(ImportTest, ARowThatChangesNothingIsUnchangedAndWritesNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}, {"unit_cost", 0.1}});
  db->exec("UPDATE inventory SET updated_at='2020-01-01 00:00:00'");
  const std::string before = db->snapshot();
  const json got = imported("Name,SKU,Qty,Cost,Notes\nBolt,B-1,7,0.1,\n");
  EXPECT_EQ(got, (json{{"created", 0}, {"updated", 0}, {"unchanged", 1}}));
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(backups())) << "no backup when nothing is written";
}

TEST_F(ImportTest, AChangedQuantityIsWrittenAsAMovementOfTheChange) {
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 2.5}});
  add_item({{"name", "Washer"}, {"quantity", 1}});
  imported("Name,SKU,Qty,Cost\nBolt,B-1,4.5,\nNut,,2.5,3\nWasher,,1,\nScrew,,10,\n",
           " march count.csv ");
  EXPECT_THAT(movements(), ElementsAre(std::to_string(bolt) + "|-2.5|Import · march count.csv"));
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=" + std::to_string(nut)), 3);
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log WHERE item_id=4"), "0")
      << "a new item is created as save_item creates it, without a movement";

  imported("Name,SKU,Qty\nBolt,B-1,5\n", "   ");
  EXPECT_EQ(movements().back(), std::to_string(bolt) + "|0.5|Import");
}

TEST_F(ImportTest, UpdatesTouchUpdatedAtAndKeepCreatedAt) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  db->exec(
      "UPDATE inventory SET created_at='2020-01-01 00:00:00', updated_at='2020-01-01 00:00:00'");
  imported("Name,SKU,Category\nBolt,B-1,Fixings\n");
  EXPECT_EQ(db->text("SELECT created_at FROM inventory"), "2020-01-01 00:00:00");
  EXPECT_GE(db->text("SELECT updated_at FROM inventory"), now_utc().substr(0, 10));
}

// -- All or nothing ---------------------------------------------------------

TEST_F(ImportTest, AnyRowErrorImportsNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const std::string before = db->snapshot();
  Reply reply = import("Name,SKU,Qty\nBolt,B-1,1\nNut,,2\nWasher,,lots\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was imported: 1 row has errors");
  reply = import("Name,SKU,Qty\nBolt,B-1,x\nNut,,2\nWasher,,lots\n");
  EXPECT_EQ(reply.text, "Nothing was imported: 2 rows have errors");
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(backups()));
}

TEST_F(ImportTest, ABeforeImportBackupHoldsTheStoreAsItWas) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  const std::string before = db->snapshot();
  imported("Name,SKU,Qty\nBolt,B-1,1\nNut,,2\n");
  const json listed = json::parse(ok("list_backups"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["kind"], "before import");
  EXPECT_EQ(RawDb(backups() / listed[0]["name"].get<std::string>()).snapshot(), before);
  // And restoring it undoes the import.
  ok("restore_backup", json{{"name", listed[0]["name"]}}.dump());
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ImportTest, AFailedBackupFailsTheImportWithItsReason) {
  Tmpfs folder(backups(), 1024 * 1024);
  if (!folder.mounted()) GTEST_SKIP() << folder.why_not();
  ASSERT_TRUE(folder.make_read_only());
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  const Reply reply = import("Name,Qty\nBolt,3\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was imported: Backup failed: Read-only file system");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ImportTest, AStoreWriteFailingMidwayLeavesNothing) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  // The store itself refuses a second name starting with S, after the
  // update and two inserts.
  db->exec("CREATE UNIQUE INDEX first_letter ON inventory(substr(name,1,1))");
  const std::string before = db->snapshot();
  const Reply reply = import("Name,SKU,Qty\nBolt,B-1,1\nSecond,,2\nThird,,3\nSixth,,4\n");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, HasSubstr("UNIQUE constraint failed"));
  EXPECT_EQ(db->snapshot(), before);
}

// -- Preview ----------------------------------------------------------------

TEST_F(ImportTest, PreviewCountsListsErrorsAndSamplesWithoutWriting) {
  add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 7}});
  add_item({{"name", "Nut"}, {"quantity", 1}});
  const std::string before = db->snapshot();
  std::string text = "Name,SKU,Qty,Colour\nBolt,B-1,8,red\nNut,,1,\n";
  for (int i = 0; i < 130; ++i)
    text += "Row " + std::to_string(i) + ",,x" + std::to_string(i) + ",\n";
  for (int i = 0; i < 5; ++i) text += "New " + std::to_string(i) + ",,1,blue\n";

  const json got = preview(text);

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(got["rows"], 137);
  EXPECT_EQ(got["create"], 5);
  EXPECT_EQ(got["update"], 1);
  EXPECT_EQ(got["unchanged"], 1);
  EXPECT_EQ(got["columns"], json::parse(R"([{"header":"Name","field":"name"},
      {"header":"SKU","field":"sku"},{"header":"Qty","field":"quantity"},
      {"header":"Colour","field":null}])"));
  ASSERT_EQ(got["errors"].size(), 100u);
  EXPECT_EQ(got["errors"][0],
            json::parse(R"({"line":4,"message":"line 4: Qty \"x0\" is not a number"})"));
  EXPECT_EQ(got["errors"][99]["line"], 103);
  EXPECT_EQ(got["more_errors"], 30);
  ASSERT_EQ(got["sample"].size(), 20u);
  EXPECT_EQ(
      got["sample"][0],
      json::parse(R"({"line":2,"action":"update","name":"Bolt","sku":"B-1","quantity":"8"})"));
  EXPECT_EQ(got["sample"][1]["action"], "unchanged");
  EXPECT_EQ(got["sample"][2]["action"], "error");
  EXPECT_EQ(got["sample"][2]["quantity"], "x0");
}

TEST_F(ImportTest, RowsThatCannotBeReadAreRowErrors) {
  const json got = preview("Name,Notes\nBolt,\"open\nNut,x\n");
  EXPECT_THAT(errors(got), ElementsAre("line 2: a quoted field is not closed"));
  EXPECT_THAT(errors(preview("Name,Notes\nBolt," + std::string(70000, 'n') + "\n")),
              ElementsAre("line 2: a field is longer than 64 KB"));
}

TEST_F(ImportTest, ArgumentsAreTextAndFileName) {
  EXPECT_THAT(error("import_csv", R"({"text":"Name\n"})"),
              HasSubstr("invalid args `file_name` for command `import_csv`"));
  EXPECT_THAT(error("preview_import", R"({"text":5,"file_name":""})"),
              HasSubstr("invalid args `text` for command `preview_import`"));
}

}  // namespace
}  // namespace corvantis::testing

namespace corvantis::testing {
namespace {

// Imports text into the store in data, in a child process as the program
// would, and answers the child's id.
pid_t start_import(const fs::path& data, const std::string& text) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 3;
    if (auto store = open_store(data)) {
      ScriptedDesktop desktop;
      const Reply reply = invoke(**store, desktop, "import_csv",
                                 json{{"text", text}, {"file_name", "big.csv"}}.dump());
      status = reply.ok ? 0 : 4;
    }
    ::_exit(status);
  }
  return child;
}

TEST(ImportKilled, AnywhereImportsAllOrNothingAndTheStoreChecksOk) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path store_file = data / "inventory.db";
  {
    auto store = open_store(data);
    ASSERT_TRUE(store) << store.error();
    RawDb db(store_file);
    db.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
        "INSERT INTO inventory (name,sku,quantity) SELECT 'Old '||i, 'S-'||i, 1 FROM n");
  }
  // 1,000 updates of those items' quantities and 40,000 new items.
  std::string text = "Name,SKU,Qty,Notes\n";
  for (int i = 1; i <= 41000; ++i) {
    text += (i <= 1000 ? "Old " : "New ") + std::to_string(i) + ",S-" + std::to_string(i) +
            ",2,\"note " + std::to_string(i) + "\"\n";
  }
  std::string before;
  {
    RawDb db(store_file);
    before = db.snapshot();
  }
  const std::string bytes = read_file(store_file);
  const auto reset = [&] {
    write_file(store_file, bytes);
    std::error_code ignored;
    fs::remove(data / "inventory.db-journal", ignored);
    fs::remove_all(data / "backups", ignored);
  };

  reset();
  int status = 0;
  const auto started = std::chrono::steady_clock::now();
  ::waitpid(start_import(data, text), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import itself fails";

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  int nothing = 0;
  int all = 0;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    reset();
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
        whole * 1.2 * ((round + jitter(random)) / kRounds));
    const pid_t child = start_import(data, text);
    std::this_thread::sleep_for(wait);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);

    auto reopened = open_store(data);
    ASSERT_TRUE(reopened) << reopened.error();
    RawDb db(store_file);
    const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << where;
    const std::string items = db.text("SELECT count(*) FROM inventory");
    if (items == "1000") {
      EXPECT_EQ(db.snapshot(), before) << where;
      ++nothing;
    } else {
      EXPECT_EQ(items, "41000") << where;
      EXPECT_EQ(db.text("SELECT count(*) FROM stock_log WHERE reason='Import · big.csv'"), "1000")
          << where;
      EXPECT_EQ(db.text("SELECT sum(quantity) FROM inventory"), "82000") << where;
      ++all;
    }
  }
  std::cout << "import of " << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()
            << " ms killed " << kRounds << " times: nothing imported " << nothing
            << ", all imported " << all << " (seed " << seed << ")\n";
}

}  // namespace
}  // namespace corvantis::testing
