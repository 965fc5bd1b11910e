// Each movement keeps the money it moved at: the unit cost (a delivery's
// paid cost, else the item's averaged cost then) and, for a sale, the price.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "store/schema.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;

class MovementMoneyTest : public StoreTest {
 protected:
  // The journal's rows, newest first.
  json movements() { return json::parse(ok("list_movements", R"({"limit":1000})"))["rows"]; }
};

TEST_F(MovementMoneyTest, ASaleKeepsItsPriceAndTheCostItMovedAt) {
  add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2.5}, {"unit_price", 4}});
  ok("adjust_stock", R"({"id":1,"change":-3,"reason":"Sale","price":3.75})");
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Damaged"})");
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Sale","price":null})");
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Sale","price":0})");
  const json rows = movements();
  ASSERT_EQ(rows.size(), 4u) << rows.dump();
  EXPECT_EQ(rows[3]["price"], 3.75);
  EXPECT_EQ(rows[3]["unit_cost"], 2.5);
  EXPECT_TRUE(rows[2]["price"].is_null());
  EXPECT_EQ(rows[2]["unit_cost"], 2.5);
  EXPECT_TRUE(rows[1]["price"].is_null());
  EXPECT_EQ(rows[0]["price"], 0);
  EXPECT_EQ(rows[0]["item_unit_cost"], 2.5);
}

TEST_F(MovementMoneyTest, APriceThatIsNoNumberOfAtLeastZeroIsRefusedAndNothingIsBooked) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  for (const char* price : {"-0.01", "\"3\"", "true", "[]", "{}"}) {
    EXPECT_EQ(error("adjust_stock",
                    std::string(R"({"id":1,"change":-1,"reason":"Sale","price":)") + price + "}"),
              "price must be a number of at least 0")
        << price;
  }
  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), "10");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "0");
  EXPECT_EQ(db->text("SELECT count(*) FROM movement_money"), "0");
}

TEST_F(MovementMoneyTest, ADeliveryMovesAtWhatItPaidAndALineWithoutACostAtTheAverage) {
  add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2}});
  add_item({{"name", "Nut"}, {"quantity", 10}, {"unit_cost", 1}});
  ok("receive_stock",
     R"({"reference":"","lines":[{"id":1,"qty":10,"cost":4},{"id":2,"qty":5},{"id":1,"qty":5,"cost":0}]})");
  const json rows = movements();
  ASSERT_EQ(rows.size(), 3u) << rows.dump();
  // Newest first: Bolt at 0, Nut at its unchanged 1, Bolt at 4 (average 3 after it).
  EXPECT_EQ(rows[0]["unit_cost"], 0);
  EXPECT_EQ(rows[1]["unit_cost"], 1);
  EXPECT_EQ(rows[2]["unit_cost"], 4);
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=1"), 2.4);  // (20*3 + 5*0) / 25
  for (const json& row : rows) EXPECT_TRUE(row["price"].is_null());
}

TEST_F(MovementMoneyTest, AReversalAndAnUndoCarryTheMoneyOfWhatTheyReverse) {
  add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2}});
  ok("adjust_stock", R"({"id":1,"change":-2,"reason":"Sale","price":5})");
  const std::int64_t sale = json::parse(ok("last_movements"))[0];
  // A later delivery changes the average: the reversal still moves at 2.
  ok("receive_stock", R"({"reference":"","lines":[{"id":1,"qty":8,"cost":4}]})");
  ok("reverse_movement", json{{"id", sale}}.dump());
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Sale","price":6})");
  ok("undo", json{{"movements", json::parse(ok("last_movements"))}}.dump());
  const json rows = movements();
  ASSERT_EQ(rows.size(), 5u) << rows.dump();
  EXPECT_EQ(rows[0]["kind"], "undo");
  EXPECT_EQ(rows[0]["change"], 1);
  EXPECT_EQ(rows[0]["price"], 6);
  EXPECT_EQ(rows[0]["unit_cost"], rows[1]["unit_cost"]);
  EXPECT_EQ(rows[2]["kind"], "reversal");
  EXPECT_EQ(rows[2]["change"], 2);
  EXPECT_EQ(rows[2]["price"], 5);
  EXPECT_EQ(rows[2]["unit_cost"], 2);
  // The sale's own row is as it was.
  EXPECT_EQ(rows[4]["price"], 5);
}

TEST_F(MovementMoneyTest, DeletingAnItemTakesItsMovementsMoneyWithThem) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  add_item({{"name", "Nut"}, {"quantity", 3}});
  ok("adjust_stock", R"({"id":1,"change":-2,"reason":"Sale","price":5})");
  ok("adjust_stock", R"({"id":2,"change":-1,"reason":"Sale"})");
  ok("delete_item", R"({"id":1})");
  EXPECT_EQ(db->rows("SELECT movement_id FROM movement_money"), std::vector<std::string>{"2"});
}

TEST_F(MovementMoneyTest, ANewStoreHasRecordedEveryMovementsMoneyFromTheStart) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  reopen();
  EXPECT_EQ(db->text("SELECT count(*) FROM money_recorded"), "0");
  EXPECT_TRUE(json::parse(ok("stock_at", R"({"date":"2026-01-01"})"))["costs_from"].is_null());
}

// A store from before money was kept: its movements take the unit cost each
// item has when it is opened, and the store notes from when costs are real.
class UpgradedStoreTest : public StoreTest {
 protected:
  void before_open(RawDb& raw) override {
    raw.exec(schema::kTables);
    raw.exec(
        "INSERT INTO inventory (id,name,quantity,unit_cost) VALUES "
        "(1,'Bolt',7,2.5),(2,'Nut',1,0.1);"
        "INSERT INTO stock_log (item_id,change,reason,created_at) VALUES "
        "(1,10,'Stock in','2025-03-01 10:00:00'),(1,-3,'Sale','2025-04-01 10:00:00'),"
        "(2,1,'Stock in','2025-04-02 10:00:00'),(9,4,'Stock in','2025-04-03 10:00:00');");
  }
};

TEST_F(UpgradedStoreTest, OldMovementsTakeTheItemsCostAtTheUpgrade) {
  EXPECT_EQ(db->rows("SELECT movement_id, unit_cost, price FROM movement_money ORDER BY 1"),
            (std::vector<std::string>{"1|2.5|NULL", "2|2.5|NULL", "3|0.1|NULL", "4|NULL|NULL"}));
  const std::string since = db->text("SELECT since FROM money_recorded WHERE id=1");
  EXPECT_LE(since, now_utc());
  EXPECT_GE(since.size(), 19u);
  // New movements are recorded as booked; a second start fills nothing again.
  ok("adjust_stock", R"({"id":1,"change":-1,"reason":"Sale","price":4})");
  reopen();
  EXPECT_EQ(db->text("SELECT since FROM money_recorded"), since);
  EXPECT_EQ(db->rows("SELECT unit_cost, price FROM movement_money WHERE movement_id=5"),
            (std::vector<std::string>{"2.5|4"}));
  EXPECT_EQ(
      json::parse(ok("sales_report", R"({"from":"2000-01-01","to":"2100-01-01"})"))["costs_from"],
      since);
}

}  // namespace
}  // namespace corvantis::testing
