/*
 * These tests cover receive_stock, which books a delivery of several lines: each booked line
 * raises an item's quantity, may re-average its unit cost and adds a row to stock_log. Most tests
 * run the command and then read the database directly, comparing whole snapshots where nothing may
 * change. The parameterized suites cover the averaging arithmetic and deliveries that fail midway,
 * which must be undone as a whole.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;

struct Averaging {
  const char* start_quantity;  // SQL literal, NULL allowed
  const char* start_cost;
  const char* line;  // the ReceiveLine's JSON members after "id":1
  // The quantity expected afterwards, as text() renders it; an SQL null reads as "NULL".
  const char* quantity;
  double cost;
};

void PrintTo(const Averaging& a, std::ostream* out) {
  *out << a.start_quantity << " @ " << a.start_cost << " + " << a.line;
}

class AveragingTest : public StoreTest, public ::testing::WithParamInterface<Averaging> {};

TEST_P(AveragingTest, SetsQuantityAndAveragedUnitCost) {
  const Averaging& a = GetParam();
  // The literals go into the SQL as they stand, so a case can start from NULL or from a negative
  // quantity.
  db->exec(std::string("INSERT INTO inventory (name,quantity,unit_cost) VALUES ('Bolt',") +
           a.start_quantity + "," + a.start_cost + ")");

  // The answer is the number of lines booked.
  EXPECT_EQ(
      ok("receive_stock", std::string(R"({"reference":"","lines":[{"id":1,)") + a.line + "}]}"),
      "1");

  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), a.quantity);
  // Exact: kept to four places means the double nearest that decimal.
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory"), a.cost);
}

// The new cost is (quantity*cost + qty*line cost) / new quantity: 10 @ 2 plus 5 @ 3 is 35/15 =
// 2.3333. A missing, null or negative line cost leaves the old cost alone, while 0 is a real cost:
// 10 @ 2 plus 10 @ 0 is 20/20 = 1. If the new quantity is zero or less, an average means nothing
// and the line's cost is taken: -5 plus 3 gives -2 @ 4. Above zero the negative stock still weighs
// in: (-10+40)/5 = 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, AveragingTest,
    ::testing::Values(Averaging{"10", "2", R"("qty":5,"cost":3)", "15", 2.3333},
                      Averaging{"10", "2", R"("qty":5)", "15", 2},
                      Averaging{"10", "2", R"("qty":5,"cost":null)", "15", 2},
                      Averaging{"10", "2", R"("qty":10,"cost":0)", "20", 1},
                      Averaging{"10", "2", R"("qty":5,"cost":-1)", "15", 2},
                      Averaging{"-5", "2", R"("qty":3,"cost":4)", "-2", 4},
                      Averaging{"-5", "2", R"("qty":5,"cost":4)", "0", 4},
                      Averaging{"-5", "2", R"("qty":10,"cost":4)", "5", 6},
                      Averaging{"0", "0", R"("qty":4,"cost":2.5)", "4", 2.5},
                      // NULL + qty stays NULL in SQL; the average still counts it as 0.
                      Averaging{"NULL", "NULL", R"("qty":4,"cost":2.5)", "NULL", 2.5},
                      Averaging{"1", "NULL", R"("qty":1,"cost":3)", "2", 1.5},
                      Averaging{"3", "1", R"("qty":0.5,"cost":1.7)", "3.5", 1.1},
                      // Four places: 0.000045 is 0; 0.00045 is a half, rounded away from 0.
                      Averaging{"2", "0.00004", R"("qty":1,"cost":0.000055)", "3", 0},
                      Averaging{"1", "0", R"("qty":1,"cost":0.0009)", "2", 0.0005}));

class ReceiveStockTest : public StoreTest {};

// The answer of 2 counts booked lines, not items, since both belong to the bolt. A quantity of
// zero or less, or an id that matches no item, skips the line without failing the rest.
TEST_F(ReceiveStockTest, SkipsLinesAndBooksTheSameItemTwice) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 1}, {"unit_cost", 1}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 7}});
  const std::string nut_before = db->text("SELECT quantity||unit_cost FROM inventory WHERE id=2");

  EXPECT_EQ(ok("receive_stock", R"({"reference":"  PO-17  ","lines":[)"
                                R"({"id":1,"qty":3,"cost":2},)"
                                R"({"id":1,"qty":2,"cost":4},)"
                                R"({"id":2,"qty":0,"cost":9},)"
                                R"({"id":2,"qty":-1},)"
                                R"({"id":0,"qty":5},)"
                                R"({"id":-2,"qty":5},)"
                                R"({"id":999,"qty":1,"cost":1}]})"),
            "2");

  // The second line reads what the first left: 4 @ 1.75, then 6 @ (7+8)/6.
  EXPECT_EQ(
      db->text("SELECT quantity||'@'||unit_cost FROM inventory WHERE id=" + std::to_string(bolt)),
      "6.0@2.5");
  // The skipped line with cost 9 must not touch the nut's unit cost either.
  EXPECT_EQ(db->text("SELECT quantity||unit_cost FROM inventory WHERE id=" + std::to_string(nut)),
            nut_before);
  // One movement per booked line, so two for the same item are not merged, and skipped lines leave
  // none.
  EXPECT_THAT(db->rows("SELECT item_id,change,reason FROM stock_log ORDER BY id"),
              ElementsAre("1|3|Received \u00B7 PO-17", "1|2|Received \u00B7 PO-17"));
}

TEST_F(ReceiveStockTest, ReasonComesFromTheTrimmedReference) {
  add_item({{"name", "Bolt"}});
  // Trimming covers the ideographic space U+3000 and the no-break space U+00A0 as well as ASCII
  // blanks, but leaves the space inside "A B" alone. A reference that is blank after trimming adds
  // no dot.
  for (const char* reference : {"", "   ", "\u3000\t", "PO-17", " PO-17 ", "\u00A0A B\u00A0"}) {
    ok("receive_stock",
       nlohmann::json{{"lines", {{{"id", 1}, {"qty", 1}}}}, {"reference", reference}}.dump());
  }
  EXPECT_THAT(db->rows("SELECT reason FROM stock_log ORDER BY id"),
              ElementsAre("Received", "Received", "Received", "Received \u00B7 PO-17",
                          "Received \u00B7 PO-17", "Received \u00B7 A B"));
  // The dot is U+00B7 with one space each side.
  EXPECT_EQ(db->text("SELECT hex(reason) FROM stock_log WHERE id=4"),
            "526563656976656420C2B720504F2D3137");
}

// A delivery whose lines are all skipped still succeeds, with 0, unlike the empty list in the next
// test, which is an error.
TEST_F(ReceiveStockTest, AllLinesSkippedAnswersZeroAndChangesNothing) {
  add_item({{"name", "Bolt"}, {"quantity", 3}});
  const std::string before = db->snapshot();
  EXPECT_EQ(ok("receive_stock", R"({"reference":"x","lines":[{"id":5,"qty":1},{"id":1,"qty":0}]})"),
            "0");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ReceiveStockTest, EmptyDeliveryIsRefused) {
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  EXPECT_EQ(error("receive_stock", R"({"reference":"PO-1","lines":[]})"), "nothing to receive");
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ReceiveStockTest, UpdatesUpdatedAtOfBookedItemsOnly) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Nut"}});
  // Both items get an old time, so a fresh stamp stands out even when the whole test runs within
  // one second.
  db->exec("UPDATE inventory SET updated_at='2001-01-01 00:00:00'");
  const std::string before = now_utc();
  ok("receive_stock", R"({"reference":"","lines":[{"id":2,"qty":1}]})");
  EXPECT_EQ(db->text("SELECT updated_at FROM inventory WHERE id=1"), "2001-01-01 00:00:00");
  // The format puts the year first and has fixed widths, so comparing the texts compares the
  // times. Equal is allowed because the stamps have whole seconds.
  EXPECT_GE(db->text("SELECT updated_at FROM inventory WHERE id=2"), before);
}

// A write refused in the middle of a delivery takes the whole delivery back.
struct MidwayFailure {
  const char* name;
  // SQL that creates a trigger refusing one particular write.
  const char* trigger;
};

void PrintTo(const MidwayFailure& m, std::ostream* out) {
  *out << m.name;
}

class MidwayFailureTest : public StoreTest, public ::testing::WithParamInterface<MidwayFailure> {};

TEST_P(MidwayFailureTest, LeavesNoQuantityCostOrMovementBehind) {
  add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2}});
  add_item({{"name", "Nut"}, {"quantity", 4}, {"unit_cost", 1}});
  add_item({{"name", "Washer"}, {"quantity", 0}});
  // Raises the bolt from 10 to 11 and leaves an earlier movement, so the snapshot has a log row
  // that the rollback must keep.
  ok("adjust_stock", R"({"id":1,"change":1,"reason":"earlier"})");
  // Created only after the set-up, whose own writes would otherwise be at risk of being refused.
  db->exec(GetParam().trigger);
  const std::string before = db->snapshot();

  EXPECT_EQ(error("receive_stock", R"({"reference":"PO-9","lines":[{"id":1,"qty":5,"cost":3},)"
                                   R"({"id":2,"qty":2,"cost":5},{"id":3,"qty":1}]})"),
            "the third write is refused");

  EXPECT_EQ(db->snapshot(), before);
  // The store is usable afterwards; no transaction was left open.
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":1,"reason":""})"), "12");
}

// The three cases stop the delivery at the second item's update, at its movement and at the third
// item's movement, with more already written each time. The triggers react to items 2 and 3 only,
// which is why the closing adjust_stock on item 1 goes through with the trigger still there.
INSTANTIATE_TEST_SUITE_P(
    Writes, MidwayFailureTest,
    ::testing::Values(
        MidwayFailure{"SecondItemUpdate",
                      "CREATE TRIGGER t BEFORE UPDATE ON inventory WHEN NEW.id=2 "
                      "BEGIN SELECT RAISE(ABORT,'the third write is refused'); END"},
        MidwayFailure{"SecondMovement",
                      "CREATE TRIGGER t BEFORE INSERT ON stock_log WHEN NEW.item_id=2 "
                      "BEGIN SELECT RAISE(ABORT,'the third write is refused'); END"},
        MidwayFailure{"LastMovement",
                      "CREATE TRIGGER t BEFORE INSERT ON stock_log WHEN NEW.item_id=3 "
                      "BEGIN SELECT RAISE(ABORT,'the third write is refused'); END"}));

TEST_F(ReceiveStockTest, WrongStorageClassInTheReadFailsTheDelivery) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  add_item({{"name", "Nut"}});
  // SQLite keeps a text that is no number as text, even in a REAL column, so the row now holds a
  // value of the wrong type.
  db->exec("UPDATE inventory SET unit_cost='n/a' WHERE id=2");
  const std::string before = db->snapshot();
  // The bad item is the second line, so the bolt's booking must not survive. The line names no
  // cost, yet the stored cost is still read and checked.
  const Reply reply =
      call("receive_stock", R"({"reference":"","lines":[{"id":1,"qty":1},{"id":2,"qty":1}]})");
  EXPECT_FALSE(reply.ok);
  EXPECT_THAT(reply.text, ::testing::HasSubstr("unit_cost"));
  EXPECT_EQ(db->snapshot(), before);
}

}  // namespace
}  // namespace corvantis::testing
