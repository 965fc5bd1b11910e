/*
 * These tests cover the stock count: set_count collects counted quantities in a draft, and
 * apply_count books the differences as stock movements and empties it. A draft line also remembers
 * the stock on hand when it was counted, so that sales and deliveries made in between are not
 * undone. The draft lives in count_draft and count_draft_line, which the tests read and alter
 * through a raw connection beside the store. Failure tests compare snapshots, since a refused
 * command must leave stock, movements and draft as they were. The last tests open databases with
 * older table layouts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "commands/commands.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// apply_count's totals, its answer without the booked lines.
std::string totals(const std::string& answer) {
  // ordered_json keeps the keys in the order of the answer, so callers can compare the result as
  // text; the plain json type would sort them.
  auto parsed = nlohmann::ordered_json::parse(answer);
  parsed.erase("lines");
  return parsed.dump();
}

class CountTest : public StoreTest {
 protected:
  // The count is pasted in as JSON text, so a test can send spellings such as -0.0 that a double
  // might not keep. The call must succeed; refusals go through error() instead.
  std::string set(std::int64_t id, const std::string& counted) {
    return ok("set_count", "{\"id\":" + std::to_string(id) + ",\"counted\":" + counted + "}");
  }
  // The draft as the raw file holds it: item_id|counted in draft order.
  std::vector<std::string> draft_lines() {
    return db->rows("SELECT item_id,counted FROM count_draft_line ORDER BY seq");
  }
};

TEST_F(CountTest, NoCountOpenAnswersNullStartAndNoLines) {
  EXPECT_EQ(ok("get_count"), R"({"started":null,"lines":[]})");
}

// Counting an item again replaces its value but not its place: the nut goes from 3 to 4.5 and
// stays first.
TEST_F(CountTest, LinesKeepTheOrderFirstCountedAndTheLastValue) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 4}});
  const auto nut = add_item({{"name", "Nut"}});
  const auto washer = add_item({{"name", "Washer"}});
  const std::string before = now_utc();

  EXPECT_EQ(set(nut, "3"), "null");
  set(bolt, "1");
  set(nut, "4.5");
  set(washer, "0");
  set(bolt, "2");

  const auto answer = nlohmann::json::parse(ok("get_count"));
  // Both sides are plain json, which sorts keys, so only the values and the order of lines matter.
  // Comparing dumps also tells 2 from 2.0, which == on json would treat as equal.
  EXPECT_EQ(answer["lines"].dump(),
            nlohmann::json::array({{{"id", nut}, {"counted", 4.5}, {"on_hand_at_count", 0}},
                                   {{"id", bolt}, {"counted", 2}, {"on_hand_at_count", 4}},
                                   {{"id", washer}, {"counted", 0}, {"on_hand_at_count", 0}}})
                .dump());
  const std::string started = answer["started"].get<std::string>();
  EXPECT_THAT(started, MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  // The start must lie between two clock readings taken around the calls; the fixed date format
  // makes text order the order of time.
  EXPECT_GE(started, before);
  EXPECT_LE(started, now_utc());
  // Counting changes no stock and books nothing.
  EXPECT_EQ(db->text("SELECT quantity FROM inventory WHERE id=" + std::to_string(bolt)), "4");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "0");
}

TEST_F(CountTest, StartTimeStaysFromTheFirstLine) {
  add_item({{"name", "Bolt"}});
  set(1, "1");
  // The start is moved to an old date so that a second set_count that renewed it would show.
  db->exec("UPDATE count_draft SET started='2001-02-03 04:05:06'");
  set(1, "2");
  EXPECT_EQ(
      ok("get_count"),
      R"({"started":"2001-02-03 04:05:06","lines":[{"id":1,"counted":2,"on_hand_at_count":0}]})");
}

// Minus zero is not below zero, so it passes the range check; it must still be stored and answered
// as a plain 0.
TEST_F(CountTest, MinusZeroIsCountedAsZero) {
  add_item({{"name", "Bolt"}});
  set(1, "-0.0");
  EXPECT_EQ(db->text("SELECT counted FROM count_draft_line"), "0");
  EXPECT_EQ(nlohmann::json::parse(ok("get_count"))["lines"][0]["counted"].dump(), "0");
}

// A refused count changes nothing, the draft included.
struct RefusedCount {
  const char* args;
  const char* error;
};

void PrintTo(const RefusedCount& r, std::ostream* out) {
  *out << r.args;
}

class RefusedCountTest : public CountTest, public ::testing::WithParamInterface<RefusedCount> {};

TEST_P(RefusedCountTest, AnswersItsTextAndChangesNothing) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Gone"}});
  // Item 2 has existed and been deleted, whereas id 99 was never used; both must answer the same.
  ok("delete_item", R"({"id":2})");
  set(1, "5");
  // The draft already holds a line at this point, so the snapshot also shows that a refusal leaves
  // an open count alone.
  const std::string before = db->snapshot();

  EXPECT_EQ(error("set_count", GetParam().args), GetParam().error);

  EXPECT_EQ(db->snapshot(), before);
}

// The count is checked before the item: id 99 with -1 answers about the count, not about the
// missing item.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCountTest,
    ::testing::Values(RefusedCount{R"({"id":1,"counted":-1})", "A count must be zero or more"},
                      RefusedCount{R"({"id":1,"counted":-0.001})", "A count must be zero or more"},
                      RefusedCount{R"({"id":99,"counted":-1})", "A count must be zero or more"},
                      RefusedCount{R"({"id":2,"counted":1})", "No such item"},
                      RefusedCount{R"({"id":99,"counted":1})", "No such item"},
                      RefusedCount{R"({"id":0,"counted":1})", "No such item"},
                      RefusedCount{R"({"id":-1,"counted":1})", "No such item"}));

// JSON cannot carry them, but the command refuses them from any caller.
TEST_F(CountTest, NonFiniteCountsAreRefused) {
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  for (double counted :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    // Calls the command function itself, because the JSON route has no way to write NaN or
    // infinity.
    const auto answer = commands::set_count(*store, 1, counted);
    ASSERT_FALSE(answer) << counted;
    EXPECT_EQ(answer.error(), "A count must be zero or more") << counted;
  }
  EXPECT_EQ(db->snapshot(), before);
}

// A count whose stock value would not be finite is refused when it is
// entered, not later by the whole apply.
TEST_F(CountTest, CountWithAStockValueOutOfRangeIsRefused) {
  add_item({{"name", "Bolt"}, {"unit_cost", 10}});
  add_item({{"name", "Free"}});
  const std::string before = db->snapshot();
  // 1e308 times the cost of 10 is 1e309, beyond the largest double of about 1.8e308.
  EXPECT_EQ(error("set_count", R"({"id":1,"counted":1e308})"),
            "counted stock value is out of range");
  EXPECT_EQ(db->snapshot(), before);
  // A huge count of an item that costs nothing has a value, 0.
  ok("set_count", R"({"id":2,"counted":1e308})");
  // 1e300 times 10 is 1e301, still finite, so the line is accepted and the apply below succeeds
  // with both huge counts.
  ok("set_count", R"({"id":1,"counted":1e300})");
  ok("apply_count", R"({"reference":""})");
}

TEST_F(CountTest, RemovedLineGoesAndTheCountStaysOpen) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Nut"}});
  set(1, "3");
  set(2, "4");
  // Kept to show that the start time outlives the removal of every line.
  const std::string started = db->text("SELECT started FROM count_draft");

  EXPECT_EQ(ok("remove_count_line", R"({"id":1})"), "null");
  EXPECT_THAT(draft_lines(), ElementsAre("2|4"));
  // Removing a line that is not there, or an id of no item, is no failure.
  EXPECT_EQ(ok("remove_count_line", R"({"id":1})"), "null");
  EXPECT_EQ(ok("remove_count_line", R"({"id":-7})"), "null");
  ok("remove_count_line", R"({"id":2})");
  // An empty draft is still an open count: started keeps its value until the count is applied or
  // discarded.
  EXPECT_EQ(ok("get_count"), R"({"started":")" + started + R"(","lines":[]})");

  // Counted again, an item comes after those counted meanwhile.
  set(1, "1");
  set(2, "2");
  ok("remove_count_line", R"({"id":1})");
  set(1, "1");
  // Removing a line gives up its place, so the bolt now follows the nut. Merely setting a new
  // value would have kept it first.
  EXPECT_THAT(draft_lines(), ElementsAre("2|2", "1|1"));
}

TEST_F(CountTest, DiscardEmptiesTheDraftAndNothingElse) {
  add_item({{"name", "Bolt"}, {"quantity", 3}});
  ok("adjust_stock", R"({"id":1,"change":1,"reason":"x"})");
  // Taken before the count is opened, so a match afterwards means that the draft is gone and that
  // the stock and the earlier movement were not touched.
  const std::string before = db->snapshot();
  set(1, "9");

  EXPECT_EQ(ok("discard_count"), "null");

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(ok("get_count"), R"({"started":null,"lines":[]})");
  // Discarding when no count is open succeeds as well.
  EXPECT_EQ(ok("discard_count"), "null");
}

TEST_F(CountTest, DraftSurvivesARestart) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Nut"}});
  set(2, "7");
  set(1, "1.25");
  // The whole answer is kept, so the start time, the order of lines and the stock at counting must
  // all come back after the reopen.
  const std::string draft = ok("get_count");

  reopen();

  EXPECT_EQ(ok("get_count"), draft);
}

TEST_F(CountTest, ApplyBooksEachDifferenceAndEmptiesTheDraft) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 10}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 5}});
  const auto gone = add_item({{"name", "Gone"}, {"quantity", 1}});
  const auto washer = add_item({{"name", "Washer"}, {"quantity", -2}});
  const auto pin = add_item({{"name", "Pin"}, {"quantity", 1.5}});
  const auto blank = add_item({{"name", "Blank"}});
  // A missing quantity is counted from as 0, so the count of 4 below books a change of 4.
  db->exec("UPDATE inventory SET quantity=NULL WHERE id=" + std::to_string(blank));
  db->exec("UPDATE inventory SET updated_at='2001-01-01 00:00:00'");
  set(pin, "3");
  set(bolt, "7");
  set(nut, "5");
  set(gone, "4");
  set(washer, "0");
  set(blank, "4");
  // Deleted after it was counted, so its draft line no longer has an item; the apply skips it
  // instead of failing.
  ok("delete_item", "{\"id\":" + std::to_string(gone) + "}");
  const std::string before = now_utc();

  const std::string answer = ok("apply_count", R"({"reference":" INV-2024 "})");
  // Changed are the pin, bolt, washer and blank; the nut was counted as 5 with 5 on hand, so it is
  // unchanged; the deleted item is the one skipped.
  EXPECT_EQ(totals(answer), R"({"changed":4,"unchanged":1,"skipped":1})");

  EXPECT_THAT(db->rows("SELECT name,quantity FROM inventory ORDER BY id"),
              ElementsAre("Bolt|7", "Nut|5", "Washer|0", "Pin|3", "Blank|4"));
  // The answer lists what was booked for each changed line, in draft order,
  // for the count report: the item, its count, the change and the stock after.
  const auto line = [](std::int64_t id, const char* rest) {
    return "{\"id\":" + std::to_string(id) + "," + rest + "}";
  };
  // The lines follow the draft, pin first, not the ids. Each change is the count minus the stock:
  // 3-1.5 = 1.5, 7-10 = -3, 0-(-2) = 2, and 4-0 = 4.
  EXPECT_EQ(nlohmann::ordered_json::parse(answer)["lines"].dump(),
            "[" + line(pin, R"("counted":3,"change":1.5,"quantity":3,"unit_cost":0)") + "," +
                line(bolt, R"("counted":7,"change":-3,"quantity":7,"unit_cost":0)") + "," +
                line(washer, R"("counted":0,"change":2,"quantity":0,"unit_cost":0)") + "," +
                line(blank, R"("counted":4,"change":4,"quantity":4,"unit_cost":0)") + "]");
  // One movement per difference, in draft order, the change being the difference.
  const std::string reason = "Stock count \u00B7 INV-2024";
  EXPECT_THAT(
      db->rows("SELECT item_id,change,reason FROM stock_log ORDER BY id"),
      ElementsAre(std::to_string(pin) + "|1.5|" + reason, std::to_string(bolt) + "|-3|" + reason,
                  std::to_string(washer) + "|2|" + reason, std::to_string(blank) + "|4|" + reason));
  // Only the changed items are touched.
  EXPECT_EQ(db->text("SELECT updated_at FROM inventory WHERE id=" + std::to_string(nut)),
            "2001-01-01 00:00:00");
  EXPECT_GE(db->text("SELECT updated_at FROM inventory WHERE id=" + std::to_string(bolt)), before);
  // Applying closes the count, so the start time is gone along with the lines.
  EXPECT_EQ(ok("get_count"), R"({"started":null,"lines":[]})");
  // The movements show in the item's history.
  EXPECT_THAT(ok("get_log", "{\"id\":" + std::to_string(bolt) + "}"),
              MatchesRegex(R"(\[\{"change":-3,"reason":"Stock count · INV-2024",.*\}\])"));
}

TEST_F(CountTest, ReasonComesFromTheTrimmedReference) {
  add_item({{"name", "Bolt"}});
  // The count rises by one each round because a count equal to the stock books no movement, and
  // then there would be no reason to read.
  int counted = 0;
  for (const char* reference : {"", "   ", "\u00A0\t", "Shelf A", "  Shelf A  "}) {
    set(1, std::to_string(++counted));
    ok("apply_count", nlohmann::json{{"reference", reference}}.dump());
  }
  EXPECT_THAT(db->rows("SELECT reason FROM stock_log ORDER BY id"),
              ElementsAre("Stock count", "Stock count", "Stock count", "Stock count \u00B7 Shelf A",
                          "Stock count \u00B7 Shelf A"));
}

TEST_F(CountTest, ApplyWithNoDraftChangesNothing) {
  add_item({{"name", "Bolt"}, {"quantity", 3}});
  const std::string before = db->snapshot();
  // Applying without an open count is a success with zero totals, not an error.
  EXPECT_EQ(ok("apply_count", R"({"reference":""})"),
            R"({"changed":0,"unchanged":0,"skipped":0,"lines":[]})");
  EXPECT_EQ(db->snapshot(), before);
}

// A write refused anywhere in an apply takes the whole apply back and keeps
// the draft for another try.
struct ApplyFailure {
  const char* name;
  // SQL that creates a trigger named t; the test drops it by that name before trying again.
  const char* trigger;
};

void PrintTo(const ApplyFailure& a, std::ostream* out) {
  *out << a.name;
}

class ApplyFailureTest : public CountTest, public ::testing::WithParamInterface<ApplyFailure> {};

TEST_P(ApplyFailureTest, LeavesStockMovementsAndDraftAsTheyWere) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  add_item({{"name", "Nut"}, {"quantity", 4}});
  add_item({{"name", "Washer"}, {"quantity", 0}});
  ok("adjust_stock", R"({"id":1,"change":1,"reason":"earlier"})");
  set(1, "1");
  set(2, "2");
  set(3, "3");
  // The trigger comes after the stock and the draft are set up, so that it can only hit the apply.
  db->exec(GetParam().trigger);
  const std::string before = db->snapshot();

  EXPECT_EQ(error("apply_count", R"({"reference":"A"})"), "refused");

  EXPECT_EQ(db->snapshot(), before);
  // No transaction was left open: the store takes the next write.
  db->exec("DROP TRIGGER t");
  // The same draft is applied again without being entered anew: 11 to 1, 4 to 2 and 0 to 3 make
  // three changes.
  EXPECT_EQ(totals(ok("apply_count", R"({"reference":"A"})")),
            R"({"changed":3,"unchanged":0,"skipped":0})");
}

// The refusals fall on the second item's update, on the last movement and on the emptying of the
// draft. The last case shows that the draft is cleared in the same transaction as the bookings: if
// clearing fails, no stock may change.
INSTANTIATE_TEST_SUITE_P(
    Writes, ApplyFailureTest,
    ::testing::Values(ApplyFailure{"SecondUpdate",
                                   "CREATE TRIGGER t BEFORE UPDATE ON inventory WHEN NEW.id=2 "
                                   "BEGIN SELECT RAISE(ABORT,'refused'); END"},
                      ApplyFailure{"LastMovement",
                                   "CREATE TRIGGER t BEFORE INSERT ON stock_log WHEN NEW.item_id=3 "
                                   "BEGIN SELECT RAISE(ABORT,'refused'); END"},
                      ApplyFailure{"EmptyingTheDraft",
                                   "CREATE TRIGGER t BEFORE DELETE ON count_draft "
                                   "BEGIN SELECT RAISE(ABORT,'refused'); END"}));

// A count whose booking would store a number that is not finite fails the
// whole apply and keeps the draft.
struct ApplyOutOfRange {
  const char* quantity;
  // The cost set after counting; while the count is entered it is 0.
  const char* unit_cost;
  const char* counted;
  const char* error;
};

void PrintTo(const ApplyOutOfRange& a, std::ostream* out) {
  *out << a.quantity << " @ " << a.unit_cost << " counted " << a.counted;
}

class ApplyOutOfRangeTest : public CountTest,
                            public ::testing::WithParamInterface<ApplyOutOfRange> {};

TEST_P(ApplyOutOfRangeTest, FailsAndChangesNothing) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  // With a cost of 0 any finite count has a stock value of 0, so set_count accepts the huge
  // numbers.
  db->exec(std::string("INSERT INTO inventory (name,quantity,unit_cost) VALUES ('Huge',") +
           GetParam().quantity + ",0)");
  set(1, "12");
  set(2, GetParam().counted);
  // The cost changed after the count was entered (set_count refuses a count
  // it could not value).
  db->exec(std::string("UPDATE inventory SET unit_cost=") + GetParam().unit_cost + " WHERE id=2");
  // The bolt's line comes first and could be booked alone, 10 to 12, so the snapshot also shows
  // that a good line is not kept when a later one fails.
  const std::string before = db->snapshot();

  EXPECT_EQ(error("apply_count", R"({"reference":""})"), GetParam().error);

  EXPECT_EQ(db->snapshot(), before);
}

// In the first case the difference is 1.7e308 - (-1.7e308) = 3.4e308, too large for a double. In
// the second the quantity of 1e10 is fine, but at a cost of 1e300 its value would be 1e310.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyOutOfRangeTest,
    ::testing::Values(ApplyOutOfRange{"-1.7e308", "0", "1.7e308", "quantity is out of range"},
                      ApplyOutOfRange{"1", "1e300", "1e10", "stock value is out of range"}));

TEST_F(CountTest, WrongStorageClassInAQuantityFailsTheApply) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  add_item({{"name", "Nut"}});
  set(1, "1");
  set(2, "1");
  // The text stays text in the REAL column, so the apply meets a quantity it cannot read as a
  // number.
  db->exec("UPDATE inventory SET quantity='many' WHERE id=2");
  const std::string before = db->snapshot();
  const Reply reply = call("apply_count", R"({"reference":""})");
  EXPECT_FALSE(reply.ok);
  // The error names the column at fault.
  EXPECT_THAT(reply.text, ::testing::HasSubstr("quantity"));
  EXPECT_EQ(db->snapshot(), before);
}

// A store made before counts existed opens with its rows as they were and
// gains the draft; an existing draft is kept as it is.
// The count rule: a line books counted minus the quantity on hand when it
// was counted, so what was sold or received while counting stays booked.
TEST_F(CountTest, ApplyKeepsMovementsMadeAfterALineWasCounted) {
  struct Case {
    // The item's stock when the case starts, which the draft line remembers at the first
    // set_count.
    double on_hand_at_count;
    const char* counted;
    double moved_since;         // booked between counting and applying
    const char* counted_again;  // set again after the movement, or nullptr
    const char* booked;         // the count's movement, or "" for none
    const char* quantity;       // after applying
  };
  // With 36 on hand and 34 counted the change is -2, and one sold since leaves 35-2 = 33. A new
  // value is measured from the stock at that moment: 35 counted with 35 on hand books nothing.
  // Repeating the same value keeps the first measurement: 36 against 36 books nothing and the
  // stock stays 35, whereas measuring again would book +1 and undo the sale.
  for (const Case& c : std::initializer_list<Case>{
           {36, "36", -1, nullptr, "", "35"},    // counted right, one sold since
           {36, "34", -1, nullptr, "-2", "33"},  // two missing, one sold since
           {36, "40", 2, nullptr, "4", "42"},    // four found, two received since
           {36, "36", 0, nullptr, "", "36"},
           {5, "0", -5, nullptr, "-5", "-5"},
           {36, "36", -1, "35", "", "35"},  // counted again: measured from then
           {36, "36", -1, "36", "", "35"},  // the same count again keeps its time
       }) {
    SCOPED_TRACE(std::string(c.counted) + " at " + std::to_string(c.on_hand_at_count));
    // Each case adds its own item to the same store. The apply at the end of the previous case
    // emptied the draft, so only this item's line is in it.
    const auto id = add_item({{"name", "Bolt"}, {"quantity", c.on_hand_at_count}});
    const std::string item = std::to_string(id);
    set(id, c.counted);
    if (c.moved_since != 0) {
      ok("adjust_stock", "{\"id\":" + item + ",\"change\":" + std::to_string(c.moved_since) +
                             ",\"reason\":\"sold\"}");
    }
    if (c.counted_again) set(id, c.counted_again);
    ok("apply_count", R"({"reference":""})");
    EXPECT_EQ(db->text("SELECT quantity FROM inventory WHERE id=" + item), c.quantity);
    // The filter on the reason leaves out the "sold" movement. group_concat over no rows is NULL,
    // which ifnull turns into the empty text that stands for no booking, and %g prints -2 instead
    // of -2.0.
    EXPECT_EQ(
        db->text(
            "SELECT ifnull(group_concat(printf('%g', change)),'') FROM stock_log WHERE item_id=" +
            item + " AND reason='Stock count'"),
        c.booked);
  }
}

TEST_F(CountTest, ALineOfAnOlderDraftIsAppliedAgainstTheStockNow) {
  const auto id = add_item({{"name", "Bolt"}, {"quantity", 6}});
  set(id, "4");
  // Puts the line in the state of one written before the stock at counting was recorded.
  db->exec("UPDATE count_draft_line SET on_hand_at_count=NULL");
  ok("adjust_stock", "{\"id\":" + std::to_string(id) + ",\"change\":-1,\"reason\":\"sold\"}");
  EXPECT_EQ(ok("get_count").find(R"("on_hand_at_count":null)") != std::string::npos, true);
  EXPECT_EQ(totals(ok("apply_count", R"({"reference":""})")),
            R"({"changed":1,"unchanged":0,"skipped":0})");
  // With no recorded stock the difference is taken from the present one: 6 less the 1 sold is 5,
  // so a count of 4 books -1 and ends at exactly 4. Measured from the original 6 it would have
  // booked -2 and ended at 3.
  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), "4");
  EXPECT_EQ(db->text("SELECT change FROM stock_log ORDER BY id DESC LIMIT 1"), "-1");
}

TEST(CountDraftTables, ADraftTableWithoutOnHandAtCountGainsTheColumnAndKeepsItsLines) {
  TempDir dir;
  {
    // The inner block closes this store before the file is altered by hand below.
    ScriptedDesktop desktop;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store) << store.error();
    invoke(**store, desktop, "save_item", R"({"item":{"name":"Bolt","quantity":6}})");
  }
  {
    RawDb old(dir / "inventory.db");
    // Replaces the line table by one without on_hand_at_count and adds a draft with a single
    // counted line and no start time.
    old.exec(
        "DROP TABLE count_draft_line;"
        "CREATE TABLE count_draft_line (seq INTEGER PRIMARY KEY, item_id INTEGER UNIQUE, "
        "counted REAL);"
        "INSERT INTO count_draft (id) VALUES (1);"
        "INSERT INTO count_draft_line (item_id,counted) VALUES (1,4);");
  }
  ScriptedDesktop desktop;
  // Opening the store adds the missing column. The old line stays, with null for a stock that
  // nobody recorded.
  auto store = open_store(dir.path());
  ASSERT_TRUE(store) << store.error();
  EXPECT_THAT(invoke(**store, desktop, "get_count", "").text,
              MatchesRegex(R"(.*"lines":\[\{"id":1,"counted":4,"on_hand_at_count":null\}\]\})"));
  // The null makes the apply use the present stock: 4 counted against 6 on hand is one change, and
  // the quantity ends at 4.
  EXPECT_EQ(totals(invoke(**store, desktop, "apply_count", R"({"reference":""})").text),
            R"({"changed":1,"unchanged":0,"skipped":0})");
  EXPECT_THAT(RawDb(dir / "inventory.db").rows("SELECT quantity FROM inventory"), ElementsAre("4"));
}

TEST(CountDraftTables, OlderStoreGainsThemAndAnExistingDraftIsKept) {
  TempDir dir;
  {
    RawDb old(dir / "inventory.db");
    // Builds a database with stock, movement and business tables but none for counting, and one
    // row in each.
    old.exec(
        "CREATE TABLE inventory (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, sku TEXT, "
        "category TEXT, quantity REAL DEFAULT 0, unit_cost REAL DEFAULT 0, unit_price REAL "
        "DEFAULT 0, low_stock REAL DEFAULT 0, supplier TEXT, notes TEXT, created_at TEXT "
        "DEFAULT (datetime('now')), updated_at TEXT DEFAULT (datetime('now')));"
        "CREATE TABLE stock_log (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER, change "
        "REAL, reason TEXT, created_at TEXT DEFAULT (datetime('now')));"
        "CREATE TABLE business (id INTEGER PRIMARY KEY, name TEXT, email TEXT, phone TEXT, "
        "address TEXT, logo TEXT, currency TEXT DEFAULT 'USD');"
        "INSERT INTO inventory (name,quantity) VALUES ('Bolt',6);"
        "INSERT INTO stock_log (item_id,change,reason) VALUES (1,6,'Received');"
        "INSERT INTO business VALUES (1,'Acme','','','',NULL,'EUR');");
  }
  const std::string before = RawDb(dir / "inventory.db").snapshot();
  ScriptedDesktop desktop;
  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store) << store.error();
    RawDb db(dir / "inventory.db");
    // The old part of the snapshot must be identical, followed by the two draft tables, both
    // empty.
    EXPECT_EQ(db.snapshot(), before + "[count_draft]\n[count_draft_line]\n");
    EXPECT_EQ(invoke(**store, desktop, "set_count", R"({"id":1,"counted":4})").text, "null");
  }
  // This second opening finds the draft tables already there with a line in them, and must keep
  // it.
  auto store = open_store(dir.path());
  ASSERT_TRUE(store) << store.error();
  EXPECT_THAT(
      invoke(**store, desktop, "get_count", "").text,
      MatchesRegex(
          R"(\{"started":"[-0-9: ]+","lines":\[\{"id":1,"counted":4,"on_hand_at_count":6\}\]\})"));
  // The line remembered 6 on hand, so counting 4 books -2.
  EXPECT_EQ(totals(invoke(**store, desktop, "apply_count", R"({"reference":""})").text),
            R"({"changed":1,"unchanged":0,"skipped":0})");
  EXPECT_THAT(RawDb(dir / "inventory.db").rows("SELECT quantity FROM inventory"), ElementsAre("4"));
}

}  // namespace
}  // namespace corvantis::testing
