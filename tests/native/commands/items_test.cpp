#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

std::string id_args(std::int64_t id) {
  return "{\"id\":" + std::to_string(id) + "}";
}

class ItemsTest : public StoreTest {};

TEST_F(ItemsTest, EmptyStoreListsNothing) {
  EXPECT_EQ(ok("list_items"), "[]");
}

TEST_F(ItemsTest, ListHasNineKeysInOrderAndGetItemTenAndTheBarcodes) {
  const auto id = add_item({{"name", "Bolt M6"},
                            {"sku", "B-6"},
                            {"category", "Fixings"},
                            {"quantity", 12},
                            {"unit_cost", 0.25},
                            {"unit_price", 1.5},
                            {"low_stock", 20},
                            {"supplier", "Würth"},
                            {"notes", "zinc \"plated\"\nbox of 100"}});

  EXPECT_EQ(ok("list_items"),
            R"([{"id":1,"name":"Bolt M6","sku":"B-6","category":"Fixings","quantity":12,)"
            R"("unit_cost":0.25,"unit_price":1.5,"low_stock":20,"supplier":"Würth"}])");
  EXPECT_EQ(ok("get_item", id_args(id)),
            R"({"id":1,"name":"Bolt M6","sku":"B-6","category":"Fixings","quantity":12,)"
            R"("unit_cost":0.25,"unit_price":1.5,"low_stock":20,"supplier":"Würth",)"
            R"("notes":"zinc \"plated\"\nbox of 100","order_pack":1,"min_order":0,"barcodes":[]})");
}

TEST_F(ItemsTest, NullColumnsReadAsEmptyTextAndZero) {
  db->exec(
      "INSERT INTO inventory (name,sku,category,quantity,unit_cost,unit_price,low_stock,"
      "supplier,notes) VALUES (NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)");

  EXPECT_EQ(ok("list_items"),
            R"([{"id":1,"name":"","sku":"","category":"","quantity":0,"unit_cost":0,)"
            R"("unit_price":0,"low_stock":0,"supplier":""}])");
  EXPECT_EQ(
      ok("get_item", id_args(1)),
      R"({"id":1,"name":"","sku":"","category":"","quantity":0,"unit_cost":0,)"
      R"("unit_price":0,"low_stock":0,"supplier":"","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
}

TEST_F(ItemsTest, NumbersThatAreNotFiniteAreWrittenAsNull) {
  db->exec("INSERT INTO inventory (name,quantity,unit_cost) VALUES ('Huge',9e999,-9e999)");
  EXPECT_EQ(ok("list_items"), R"([{"id":1,"name":"Huge","sku":"","category":"","quantity":null,)"
                              R"("unit_cost":null,"unit_price":0,"low_stock":0,"supplier":""}])");
}

TEST_F(ItemsTest, NamesAreOrderedByTheirBytes) {
  for (const char* name : {"cherry", "apple", "Banana", "Zebra", "éclair", "Apple"}) {
    add_item({{"name", name}});
  }
  db->exec("INSERT INTO inventory (name) VALUES (NULL)");

  const auto list = nlohmann::json::parse(ok("list_items"));
  std::vector<std::string> names;
  for (const auto& item : list) names.push_back(item["name"]);
  EXPECT_THAT(names, ElementsAre("", "Apple", "Banana", "Zebra", "apple", "cherry", "éclair"));
}

// A stored value of the wrong storage class fails the whole read: no partial
// list, no item.
struct WrongClass {
  const char* column;
  const char* value;
};

class WrongClassTest : public StoreTest, public ::testing::WithParamInterface<WrongClass> {};

TEST_P(WrongClassTest, FailsListAndGetItem) {
  add_item({{"name", "Aaa good"}});
  const auto bad = add_item({{"name", "Bbb bad"}});
  add_item({{"name", "Ccc good"}});
  db->exec(std::string("UPDATE inventory SET ") + GetParam().column + "=" + GetParam().value +
           " WHERE id=" + std::to_string(bad));

  const std::string list_error = error("list_items");
  EXPECT_THAT(list_error, HasSubstr(GetParam().column));
  EXPECT_EQ(error("get_item", id_args(bad)), list_error);
  EXPECT_EQ(ok("get_item", id_args(1)).substr(0, 25), R"({"id":1,"name":"Aaa good")");
}

INSTANTIATE_TEST_SUITE_P(Columns, WrongClassTest,
                         ::testing::Values(WrongClass{"quantity", "'twelve'"},
                                           WrongClass{"unit_price", "x'00'"},
                                           WrongClass{"low_stock", "''"},
                                           WrongClass{"sku", "x'4142'"},
                                           WrongClass{"supplier", "zeroblob(2)"}));

// A file made by other means with untyped columns keeps every storage class
// as written: numbers in text columns, integers in number columns.
class UntypedColumnsTest : public StoreTest {
 protected:
  void before_open(RawDb& raw) override {
    raw.exec(
        "CREATE TABLE inventory (id INTEGER PRIMARY KEY AUTOINCREMENT, name, sku, category, "
        "quantity, unit_cost, unit_price, low_stock, supplier, notes, created_at, updated_at)");
  }
};

TEST_F(UntypedColumnsTest, IntegerInANumberColumnReadsAsTheEqualNumber) {
  db->exec("INSERT INTO inventory (name,quantity,unit_cost) VALUES ('Bolt',7,-2)");
  ASSERT_EQ(db->text("SELECT typeof(quantity)||typeof(unit_cost) FROM inventory"),
            "integerinteger");
  EXPECT_EQ(
      ok("get_item", id_args(1)),
      R"({"id":1,"name":"Bolt","sku":"","category":"","quantity":7,"unit_cost":-2,)"
      R"("unit_price":0,"low_stock":0,"supplier":"","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
}

TEST_F(UntypedColumnsTest, NumberInATextColumnFails) {
  for (const char* assignment : {"name=42", "category=1.5", "notes=7"}) {
    db->exec("DELETE FROM inventory");
    db->exec(std::string("INSERT INTO inventory (name) VALUES ('Bolt')"));
    db->exec(std::string("UPDATE inventory SET ") + assignment);
    const std::string id = db->text("SELECT id FROM inventory");
    EXPECT_FALSE(call("get_item", "{\"id\":" + id + "}").ok) << assignment;
    if (std::string(assignment) != "notes=7") {
      EXPECT_FALSE(call("list_items").ok) << assignment;
    } else {
      // list_items does not read notes.
      EXPECT_TRUE(call("list_items").ok);
    }
  }
}

TEST_F(ItemsTest, SaveWithOnlyANameTakesTheDefaults) {
  const std::string id = ok("save_item", R"({"item":{"name":"Washer"}})");
  EXPECT_EQ(
      ok("get_item", "{\"id\":" + id + "}"),
      "{\"id\":" + id +
          R"(,"name":"Washer","sku":"","category":"","quantity":0,"unit_cost":0,)"
          R"("unit_price":0,"low_stock":0,"supplier":"","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
  EXPECT_EQ(db->text("SELECT quote(sku)||quote(notes)||typeof(quantity) FROM inventory"),
            "''''real");
}

TEST_F(ItemsTest, NewIdsComeFromTheStoreForZeroAndNegativeIds) {
  const auto first = add_item({{"name", "a"}});
  EXPECT_EQ(ok("save_item", R"({"item":{"id":0,"name":"Bolt","quantity":-4}})"),
            std::to_string(first + 1));
  EXPECT_EQ(ok("save_item", R"({"item":{"id":-3,"name":"Nut","unit_price":-1}})"),
            std::to_string(first + 2));
  EXPECT_EQ(db->rows("SELECT id,name,quantity,unit_price FROM inventory ORDER BY id"),
            (std::vector<std::string>{"1|a|0|0", "2|Bolt|-4|0", "3|Nut|0|-1"}));
}

TEST_F(ItemsTest, UpdateOverwritesEveryFieldAndWritesNoMovement) {
  const auto id = add_item({{"name", "Bolt"}, {"sku", "B"}, {"quantity", 10}, {"notes", "n"}});
  db->exec(
      "UPDATE inventory SET created_at='2001-02-03 04:05:06', updated_at='2001-02-03 04:05:06'");

  const std::string before = now_utc();
  EXPECT_EQ(ok("save_item", nlohmann::json{{"item",
                                            {{"id", id},
                                             {"name", "Bolt M8"},
                                             {"category", "Fixings"},
                                             {"quantity", 3.5},
                                             {"unit_cost", 0.1},
                                             {"unit_price", 0.3},
                                             {"low_stock", 2},
                                             {"supplier", "Acme"}}}}
                                .dump()),
            std::to_string(id));
  const std::string after = now_utc();

  // Keys left out are written as their defaults, not kept.
  EXPECT_EQ(
      ok("get_item", id_args(id)),
      R"({"id":1,"name":"Bolt M8","sku":"","category":"Fixings","quantity":3.5,)"
      R"("unit_cost":0.1,"unit_price":0.3,"low_stock":2,"supplier":"Acme","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "0");
  EXPECT_EQ(db->text("SELECT created_at FROM inventory"), "2001-02-03 04:05:06");
  const std::string updated = db->text("SELECT updated_at FROM inventory");
  EXPECT_GE(updated, before);
  EXPECT_LE(updated, after);
}

// An item deleted meanwhile (another window, another program) is neither
// made again nor reported saved.
TEST_F(ItemsTest, UpdateOfAnIdWithNoRowIsNoSuchItemAndCreatesNothing) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Gone"}});
  ok("delete_item", R"({"id":2})");
  const std::string before = db->snapshot();
  EXPECT_EQ(error("save_item", R"({"item":{"id":77,"name":"Ghost"}})"), "No such item");
  EXPECT_EQ(error("save_item", R"({"item":{"id":2,"name":"Gone again"}})"), "No such item");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ItemsTest, NameIsStoredUntrimmed) {
  const auto id = add_item({{"name", " Bolt "}, {"sku", "  "}, {"notes", "\tx\n"}});
  EXPECT_EQ(db->text("SELECT '['||name||']['||sku||']['||notes||']' FROM inventory WHERE id=" +
                     std::to_string(id)),
            "[ Bolt ][  ][\tx\n]");
}

TEST_F(ItemsTest, BlankNamesAreRefusedBeforeAnythingIsWritten) {
  add_item({{"name", "Bolt"}, {"quantity", 1}});
  const std::string before = db->snapshot();
  // Unicode White_Space, not just ASCII: NBSP, em space, ideographic space,
  // line separator, next line.
  for (const char* name : {"", "   ", "\t\r\n\v\f", "\u00A0", "\u2003\u3000", "\u2028\u0085"}) {
    EXPECT_EQ(error("save_item", nlohmann::json{{"item", {{"name", name}}}}.dump()),
              "name required")
        << nlohmann::json(name).dump();
    EXPECT_EQ(error("save_item", nlohmann::json{{"item", {{"id", 1}, {"name", name}}}}.dump()),
              "name required");
  }
  EXPECT_EQ(error("save_item", R"({"item":{"quantity":5}})"), "name required");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ItemsTest, CharactersThatAreNotWhiteSpaceMakeANameNonBlank) {
  // Zero width space and BOM are not White_Space.
  for (const char* name : {"\u200B", "\uFEFF", "\u00A0x\u00A0", "."}) {
    EXPECT_TRUE(call("save_item", nlohmann::json{{"item", {{"name", name}}}}.dump()).ok)
        << nlohmann::json(name).dump();
  }
  EXPECT_EQ(db->text("SELECT count(*) FROM inventory"), "4");
}

TEST_F(ItemsTest, DeleteRemovesTheItemAndOnlyItsMovements) {
  const auto keep = add_item({{"name", "Keep"}});
  const auto gone = add_item({{"name", "Gone"}});
  for (const auto id : {gone, keep, gone}) {
    ok("adjust_stock", "{\"id\":" + std::to_string(id) + R"(,"change":1,"reason":""})");
  }

  EXPECT_EQ(ok("delete_item", id_args(gone)), "null");

  EXPECT_EQ(error("get_item", id_args(gone)), "Query returned no rows");
  EXPECT_EQ(ok("get_log", id_args(gone)), "[]");
  EXPECT_EQ(db->rows("SELECT item_id FROM stock_log"), std::vector<std::string>{"1"});
  EXPECT_EQ(db->text("SELECT group_concat(name) FROM inventory"), "Keep");
}

TEST_F(ItemsTest, DeleteOfAnUnknownIdSucceeds) {
  add_item({{"name", "Keep"}});
  const std::string before = db->snapshot();
  EXPECT_EQ(ok("delete_item", id_args(99)), "null");
  EXPECT_EQ(ok("delete_item", id_args(0)), "null");
  EXPECT_EQ(db->snapshot(), before);
}

// Our build deletes an item and its movements in one transaction, so a
// failure leaves both in place.
TEST_F(ItemsTest, DeleteThatFailsOnTheMovementsLeavesTheItem) {
  const auto id = add_item({{"name", "Bolt"}, {"quantity", 5}});
  ok("adjust_stock", "{\"id\":" + std::to_string(id) + R"(,"change":1,"reason":""})");
  db->exec(
      "CREATE TRIGGER keep_log BEFORE DELETE ON stock_log "
      "BEGIN SELECT RAISE(ABORT,'movements are kept for the auditor'); END");
  const std::string before = db->snapshot();

  EXPECT_EQ(error("delete_item", id_args(id)), "movements are kept for the auditor");

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(ok("get_item", id_args(id)).substr(0, 22), R"({"id":1,"name":"Bolt",)");
}

TEST_F(ItemsTest, SaveThatTheStoreRefusesWritesNothing) {
  add_item({{"name", "Bolt"}});
  db->exec(
      "CREATE TRIGGER no_new BEFORE INSERT ON inventory BEGIN SELECT RAISE(ABORT,'full'); END;"
      "CREATE TRIGGER no_change BEFORE UPDATE ON inventory BEGIN SELECT RAISE(ABORT,'frozen'); "
      "END");
  const std::string before = db->snapshot();
  EXPECT_EQ(error("save_item", R"({"item":{"name":"Nut"}})"), "full");
  EXPECT_EQ(error("save_item", R"({"item":{"id":1,"name":"Nut"}})"), "frozen");
  EXPECT_EQ(db->snapshot(), before);
}

// Whatever bytes another program left in a text column, the answer is
// still valid JSON: bytes that are not UTF-8 come out as U+FFFD.
TEST_F(ItemsTest, BytesThatAreNotUtf8AnswerAsReplacementCharacters) {
  db->exec(
      "INSERT INTO inventory (name,notes) VALUES (CAST(x'41ff42' AS TEXT),CAST(x'c3' AS TEXT))");
  EXPECT_EQ(ok("get_item", id_args(1)),
            "{\"id\":1,\"name\":\"A\xEF\xBF\xBD"
            "B\",\"sku\":\"\",\"category\":\"\",\"quantity\":0,"
            "\"unit_cost\":0,\"unit_price\":0,\"low_stock\":0,\"supplier\":\"\",\"notes\":"
            "\"\xEF\xBF\xBD\",\"order_pack\":1,\"min_order\":0,\"barcodes\":[]}");
}

TEST_F(ItemsTest, TextsRoundTripExactly) {
  const std::string odd = "tab\there \"q\" back\\slash \u00B7 \U0001F600 \x01";
  const auto id = add_item({{"name", "x"}, {"notes", odd}});
  const auto item = nlohmann::json::parse(ok("get_item", id_args(id)));
  EXPECT_EQ(item["notes"], odd);
  EXPECT_THAT(ok("get_item", id_args(id)), HasSubstr(R"("notes":"tab\there \"q\" back\\slash)"));
  EXPECT_THAT(ok("get_item", id_args(id)),
              MatchesRegex(R"(.*\\u0001","order_pack":1,"min_order":0,"barcodes":\[\]\}$)"));
}

}  // namespace
}  // namespace corvantis::testing
