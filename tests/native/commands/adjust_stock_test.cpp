#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;

struct Adjustment {
  double start;
  const char* change;  // as JSON text
  const char* reason;  // as JSON text
  const char* answer;
  const char* stored_reason;
};

void PrintTo(const Adjustment& a, std::ostream* out) {
  *out << a.start << " " << a.change << " " << a.reason;
}

class AdjustTest : public StoreTest, public ::testing::WithParamInterface<Adjustment> {};

TEST_P(AdjustTest, ChangesQuantityAndWritesOneMovement) {
  const Adjustment& a = GetParam();
  const auto id = add_item({{"name", "Bolt"}, {"quantity", a.start}});
  db->exec("UPDATE inventory SET updated_at='2001-01-01 00:00:00'");
  const std::string before = now_utc();

  EXPECT_EQ(ok("adjust_stock", "{\"id\":" + std::to_string(id) + ",\"change\":" + a.change +
                                   ",\"reason\":" + a.reason + "}"),
            a.answer);

  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), a.answer);
  EXPECT_THAT(db->rows("SELECT item_id,change,reason FROM stock_log"),
              ElementsAre("1|" + std::string(a.change) + "|" + a.stored_reason));
  EXPECT_GE(db->text("SELECT updated_at FROM inventory"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustTest,
    ::testing::Values(Adjustment{10, "-3", R"("")", "7", "Stock out"},
                      Adjustment{10, "2.5", R"("   ")", "12.5", "Stock in"},
                      Adjustment{10, "1", R"("\u00a0\u3000")", "11", "Stock in"},
                      Adjustment{10, "-1", R"(" counted twice ")", "9", " counted twice "},
                      Adjustment{10, "4", R"("Stock out")", "14", "Stock out"},
                      Adjustment{2, "-5", R"("")", "-3", "Stock out"},
                      Adjustment{0.1, "0.2", R"("")", "0.30000000000000004", "Stock in"}));

class AdjustStockTest : public StoreTest {};

TEST_F(AdjustStockTest, NothingToChangeIsAnsweredBeforeAnyWrite) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  const std::string before = db->snapshot();
  for (const char* args :
       {R"({"id":0,"change":5,"reason":""})", R"({"id":-1,"change":5,"reason":"x"})",
        R"({"id":1,"change":0,"reason":"x"})", R"({"id":1,"change":-0.0,"reason":""})"}) {
    EXPECT_EQ(error("adjust_stock", args), "nothing to change") << args;
  }
  EXPECT_EQ(db->snapshot(), before);
}

// An id with no item books nothing: otherwise the next item made with that
// id would be born with the movement in its history.
TEST_F(AdjustStockTest, UnknownIdIsNoSuchItemAndWritesNothing) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  ok("delete_item", R"({"id":1})");
  add_item({{"name", "Nut"}, {"quantity", 10}});
  const std::string before = db->snapshot();
  for (const char* args :
       {R"({"id":42,"change":5,"reason":""})", R"({"id":1,"change":-1,"reason":""})"}) {
    EXPECT_EQ(error("adjust_stock", args), "No such item") << args;
  }
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(AdjustStockTest, NullQuantityCountsAsZero) {
  db->exec("INSERT INTO inventory (name,quantity) VALUES ('Bolt',NULL)");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":3,"reason":""})"), "3");
  EXPECT_EQ(db->text("SELECT quote(quantity) FROM inventory"), "3.0");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "1");
}

// The ranges are checked before anything is written, also when the item's
// row cannot be read as numbers.
TEST_F(AdjustStockTest, OutOfRangeOrUnreadableItemWritesNothing) {
  db->exec(
      "INSERT INTO inventory (name,quantity,unit_cost) VALUES "
      "('Big',1e308,0),('Costly',1,1e300),('Odd',1,'cheap')");
  const std::string before = db->snapshot();
  EXPECT_EQ(error("adjust_stock", R"({"id":1,"change":1e308,"reason":""})"),
            "quantity is out of range");
  EXPECT_EQ(error("adjust_stock", R"({"id":2,"change":1e10,"reason":""})"),
            "stock value is out of range");
  EXPECT_FALSE(call("adjust_stock", R"({"id":3,"change":1,"reason":""})").ok);
  EXPECT_EQ(db->snapshot(), before);
}

// Our build writes the quantity and its movement in one transaction, so a
// refused movement leaves the quantity as it was.
TEST_F(AdjustStockTest, RefusedMovementLeavesTheQuantityAlone) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  db->exec(
      "CREATE TRIGGER no_log BEFORE INSERT ON stock_log "
      "BEGIN SELECT RAISE(ABORT,'stock_log is read-only today'); END");
  const std::string before = db->snapshot();

  EXPECT_EQ(error("adjust_stock", R"({"id":1,"change":-4,"reason":""})"),
            "stock_log is read-only today");

  EXPECT_EQ(db->snapshot(), before);
  // The connection was left outside any transaction: the next call commits.
  db->exec("DROP TRIGGER no_log");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":-4,"reason":""})"), "6");
  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), "6");
}

TEST_F(AdjustStockTest, RefusedQuantityUpdateWritesNoMovement) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  db->exec(
      "CREATE TRIGGER frozen BEFORE UPDATE ON inventory "
      "BEGIN SELECT RAISE(ABORT,'stocktake in progress'); END");
  const std::string before = db->snapshot();
  EXPECT_EQ(error("adjust_stock", R"({"id":1,"change":1,"reason":""})"), "stocktake in progress");
  EXPECT_EQ(db->snapshot(), before);
}

}  // namespace
}  // namespace corvantis::testing
