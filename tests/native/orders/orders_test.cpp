/*
 * Drives purchase orders through the store's commands, called by name with JSON text, and checks
 * the replies, the error messages and what SQL then finds in the database. An order goes from
 * draft to sent, partly received and received, or to cancelled; deliveries feed both the order and
 * the stock, and undoing one feeds back into both. Tests expect the first item and the first order
 * of a store to get id 1, so the order of the setup calls matters. Two table-driven suites cover
 * refused saves and the cost of received goods. The later tests read orders back from PDF, CSV and
 * backups, with the desktop's paths set before the command that asks for one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using json = nlohmann::json;

// Wraps the order commands so that a test reads as a run of steps. Ordering and receiving name
// their fields differently, quantity and unit_cost against qty and cost, so line() builds what
// save_order takes and got() what receive_order and receive_stock take; mixing them up sends keys
// the command does not expect.
class OrdersTest : public StoreTest {
 protected:
  // A new draft of the lines [{item, quantity, cost}]: its id.
  std::int64_t draft(const std::string& supplier, const json& lines) {
    // The order goes in without an id, which makes save_order create one; its reply is the bare
    // number as text, hence stoll rather than a JSON parse.
    return std::stoll(
        ok("save_order", json{{"order", {{"supplier", supplier}, {"lines", lines}}}}.dump()));
  }
  // The reply is parsed anew on each call, so a test sees the order as it stands now and not an
  // earlier copy.
  json order(std::int64_t id) { return json::parse(ok("get_order", json{{"id", id}}.dump())); }
  // The JSON value converts to a string on return; a status that is missing or not a string throws
  // and fails the test.
  std::string status(std::int64_t id) { return order(id)["status"]; }
  // Returns the raw reply, which is the number of lines booked: a delivery of 6 bolts and 0 nuts
  // answers "1".
  std::string receive(std::int64_t id, const json& lines, const std::string& reference = "") {
    return ok("receive_order", json{{"id", id}, {"lines", lines}, {"reference", reference}}.dump());
  }
  // Leaves the reference out altogether, so each refusal tested through it is about the order or
  // its lines.
  std::string receive_error(std::int64_t id, const json& lines) {
    return error("receive_order", json{{"id", id}, {"lines", lines}}.dump());
  }
  std::string item_state(std::int64_t id) {
    return db->text("SELECT quantity||'@'||unit_cost FROM inventory WHERE id=" +
                    std::to_string(id));
  }
  // A quantity of 0 is allowed here and means that the line is dropped on save.
  static json line(std::int64_t id, double quantity, double cost) {
    return {{"id", id}, {"quantity", quantity}, {"unit_cost", cost}};
  }
  // Always sends a cost. A delivery without one has to leave the key out, so tests of that case
  // build their JSON by hand.
  static json got(std::int64_t id, double qty, double cost) {
    return {{"id", id}, {"qty", qty}, {"cost", cost}};
  }
};

TEST_F(OrdersTest, NumbersAreNeverGivenTwiceAndTheListIsNewestFirst) {
  // The line of 5 at 1.5 gives order 1 the total of 7.5 that the list is checked for at the end.
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  EXPECT_EQ(draft("Acme", json::array({line(bolt, 5, 1.5)})), 1);
  EXPECT_EQ(draft("Brill", json::array({line(bolt, 2, 1)})), 2);
  // The newest order disappears (a store edited by hand): its number stays used.
  db->exec("DELETE FROM purchase_order WHERE id=2");
  // With order 2 gone the highest id left is 1, so numbering from the rows present would hand out
  // 2 again. The order also shows that a draft may have neither supplier nor lines.
  EXPECT_EQ(draft("", json::array()), 3);
  // The last number used has to be stored, not just held in memory: after the restart the next
  // order must still be 4.
  reopen();
  EXPECT_EQ(draft("Acme", json::array()), 4);

  // Order 2 was deleted, so three of the four numbers are listed.
  const json list = json::parse(ok("list_orders"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["number"], "PO-0004");
  EXPECT_EQ(list[1]["number"], "PO-0003");
  EXPECT_EQ(list[2]["number"], "PO-0001");
  EXPECT_EQ(list[2]["supplier"], "Acme");
  EXPECT_EQ(list[2]["status"], "draft");
  // In the list "lines" is a count, while get_order gives the lines themselves under the same key.
  EXPECT_EQ(list[2]["lines"], 1);
  EXPECT_EQ(list[2]["total"], 7.5);
  EXPECT_EQ(list[2]["created_at"], order(1)["created_at"]);
}

TEST_F(OrdersTest, ADraftIsReplacedWholeAndAQuantityOfZeroRemovesItsLine) {
  // The item's cost of 2 differs from the ordered 1.5, so an order that leaked its cost into the
  // item would show in the last check.
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"unit_cost", 2}});
  const auto nut = add_item({{"name", "Nut"}, {"sku", "N-1"}});
  const auto id = draft(" Acme ", json::array({line(bolt, 5, 1.5), line(nut, 3, 0.2)}));
  // The id in the order makes this a replacement of the draft; the reply repeats that id instead
  // of giving a new one.
  EXPECT_EQ(
      ok("save_order", json{{"order",
                             {{"id", id},
                              {"supplier", "Acme Ltd"},
                              {"note", "Deliver to the back door"},
                              {"lines", json::array({line(bolt, 0, 1.5), line(nut, 4, 0.25)})}}}}
                           .dump()),
      std::to_string(id));
  // One read serves the checks below, so they all describe the same state of the order.
  const json got_order = order(id);
  EXPECT_EQ(got_order["number"], "PO-0001");
  EXPECT_EQ(got_order["supplier"], "Acme Ltd");
  EXPECT_EQ(got_order["note"], "Deliver to the back door");
  // 4 nuts at 0.25 make 1.0; the bolt line with quantity 0 adds nothing.
  EXPECT_EQ(got_order["total"], 1.0);
  // The whole array is compared, so a leftover bolt line or a key added to the lines fails here.
  // Numbers compare by value whether written as 4 or 4.0. Cost received is null, not 0, while
  // nothing has arrived, because 0 is a real cost for free goods.
  EXPECT_EQ(
      got_order["lines"],
      json::parse(
          R"([{"id":2,"name":"Nut","sku":"N-1","ordered":4,"received":0,"unit_cost":0.25,)"
          R"("gone":false,"order_pack":1,"received_value":0,"received_cost":null,"receipts":[]}])"));
  EXPECT_EQ(got_order["received_total"], 0);
  // Stock is not touched by ordering.
  EXPECT_EQ(item_state(bolt), "0.0@2.0");
}

// One save that must be refused. The order is kept as raw JSON text because some cases, such as a
// number too large for a double, cannot be built as a JSON value first.
struct Refusal {
  const char* name;
  const char* before;  // what is done to order 1 first: "", "sent", "cancelled", "received"
  const char* order;   // save_order's order, with items 1 and 2 present
  const char* error;
};

// GoogleTest finds this through the type's namespace and uses it to show the parameter; without it
// a failing case is printed as the bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* out) {
  *out << r.name;
}

// Adds the table parameter to the order helpers, so that the same body runs once per row.
class SaveRefusalTest : public OrdersTest, public ::testing::WithParamInterface<Refusal> {};

// Brings order 1 into the state the row asks for, takes a text picture of orders and lines, tries
// the save and compares the picture again. A save that fails halfway through its lines would
// change the picture even though it reports an error.
TEST_P(SaveRefusalTest, RefusesAndChangesNothing) {
  const Refusal& r = GetParam();
  // These two get ids 1 and 2, which the rows of the table rely on; the draft after them is order
  // 1 and holds item 1 alone.
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Nut"}});
  draft("Acme", json::array({line(1, 5, 1)}));
  const std::string before = r.before;
  // A received order passes through sent as well, so both states need this step.
  if (before == "sent" || before == "received") ok("mark_order_sent", R"({"id":1})");
  if (before == "cancelled") ok("cancel_order", R"({"id":1})");
  // All 5 of the 5 ordered arrive, which closes the order; fewer would leave it partly received.
  if (before == "received") receive(1, json::array({got(1, 5, 1)}));
  // Covers each order's supplier and state and each line's item and quantity. The draft starts as
  // item 1 with quantity 5, so a refused replacement that had already dropped or added a line is
  // noticed.
  const std::string orders_before =
      db->text("SELECT group_concat(id||supplier||state, ';') FROM purchase_order") + "|" +
      db->text(
          "SELECT group_concat(order_id||':'||item_id||':'||quantity, ';') FROM "
          "purchase_order_line");

  // Matches a part of the message, since text around it may vary, as with the JSON parser's own
  // words after "invalid args".
  EXPECT_THAT(error("save_order", std::string(R"({"order":)") + r.order + "}"), HasSubstr(r.error));

  EXPECT_EQ(db->text("SELECT group_concat(id||supplier||state, ';') FROM purchase_order") + "|" +
                db->text("SELECT group_concat(order_id||':'||item_id||':'||quantity, ';') FROM "
                         "purchase_order_line"),
            orders_before);
}

// Items 1 and 2 exist, so id 7 is an item the store does not have, and id 9 is an order it does
// not have. Where a bad line follows a good one, the good one names item 2 while the draft holds
// item 1, so a partly applied save cannot look like the old draft. 1e400 does not fit a double and
// is turned away while the arguments are read, before any rule on quantities.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRefusalTest,
    ::testing::Values(
        Refusal{"sent", "sent", R"({"id":1,"supplier":"X","lines":[]})",
                "Only a draft order can be changed"},
        Refusal{"received", "received", R"({"id":1,"supplier":"X","lines":[]})",
                "Only a draft order can be changed"},
        Refusal{"cancelled", "cancelled", R"({"id":1,"supplier":"X","lines":[]})",
                "Only a draft order can be changed"},
        Refusal{"unknown order", "", R"({"id":9,"supplier":"X","lines":[]})", "No such order"},
        Refusal{"deleted item", "",
                R"({"id":1,"lines":[{"id":2,"quantity":1},{"id":7,"quantity":1}]})",
                "No such item"},
        Refusal{"new with deleted item", "", R"({"lines":[{"id":7,"quantity":1}]})",
                "No such item"},
        Refusal{"negative quantity", "", R"({"id":1,"lines":[{"id":2,"quantity":-1}]})",
                "A quantity must be a number of 0 or more"},
        Refusal{"negative cost", "", R"({"lines":[{"id":2,"quantity":1,"unit_cost":-0.5}]})",
                "A unit cost must be a number of 0 or more"},
        Refusal{"too large", "", R"({"lines":[{"id":2,"quantity":1e400}]})", "invalid args"},
        Refusal{"twice", "", R"({"id":1,"lines":[{"id":2,"quantity":1},{"id":2,"quantity":3}]})",
                "An item can be on an order only once"},
        Refusal{"no lines", "", R"({"id":1,"supplier":"X"})", "missing field `lines`"}));

// An item is suggested once its stock is at or below its level. The amount is twice the level less
// the stock, rounded up and at least 1, unless the item was on a sent order: then the quantity of
// that order is repeated.
TEST_F(OrdersTest, SuggestsOneDraftPerSupplierOfWhatIsLowOrOut) {
  // Passes level, supplier and cost along in one row per item, so that the rows below can be read
  // as a table.
  const auto add = [&](const char* name, double quantity, double low, const char* supplier,
                       double cost) {
    return add_item({{"name", name},
                     {"sku", std::string("S-") + name},
                     {"quantity", quantity},
                     {"low_stock", low},
                     {"supplier", supplier},
                     {"unit_cost", cost}});
  };
  add("Washer", 3, 5, "brill", 0.1);                 // low: 2×5−3 = 7
  add("Bolt", 0, 0, "Acme", 1.5);                    // out with no level: at least 1
  add("Nut", 12, 5, "Acme", 0.2);                    // fine: not suggested
  const auto hinge = add("Hinge", 2, 2, "Acme", 3);  // at its level: last ordered 40
  add("Tape", -2, 0, "", 4);                         // oversold, no supplier: 2
  add("Glue", 4.5, 5, "  ", 2);                      // low, blank supplier: ceil(5.5) = 6
  // Takes number 1, which the next call relies on. By its level the hinge would get 2×2−2 = 2, so
  // a suggestion of 40 can only come from this order.
  ok("save_order",
     json{{"order", {{"supplier", "Acme"}, {"lines", json::array({line(hinge, 40, 3)})}}}}.dump());
  ok("mark_order_sent", R"({"id":1})");
  // A later draft does not count as ordered.
  draft("Acme", json::array({line(hinge, 99, 3)}));

  // No filter is given, so the reply covers all suppliers.
  const json suggested = json::parse(ok("suggest_orders", "{}"));
  // Each group becomes one string, so a single comparison checks the order of the groups, the
  // order of their lines and the amounts.
  std::vector<std::string> shown;
  for (const json& group : suggested) {
    std::string text = group["supplier"].get<std::string>() + ":";
    for (const json& l : group["lines"]) {
      // dump() writes the number as it came in the reply; a whole amount must come as 7 and not as
      // 7.0 for the text to match.
      text += " " + l["name"].get<std::string>() + "=" + l["suggested"].dump();
    }
    shown.push_back(text);
  }
  // The empty and the blank supplier share one group, which comes last. Within a group lines go by
  // name: Glue stands before Tape though it was added after it.
  EXPECT_THAT(shown, ElementsAre("Acme: Bolt=1 Hinge=40", "brill: Washer=7", ": Glue=6 Tape=2"));
  // The unit cost comes from the item, and id 4 is the hinge because it was the fourth item added.
  EXPECT_EQ(suggested[0]["lines"][1],
            json::parse(R"({"id":4,"name":"Hinge","sku":"S-Hinge","quantity":2,"low_stock":2,)"
                        R"("suggested":40,"unit_cost":3,"order_pack":1})"));
}

// What is suggested for an item bought by the case, with a minimum order:
// the smallest whole number of cases that is at least today's suggestion
// and at least the minimum.
TEST_F(OrdersTest, SuggestionsAreWholeCasesAndAtLeastTheMinimum) {
  // One item's level, stock and buying terms with the amount expected for them.
  struct Case {
    double low, on_hand;
    // Empty when the item has never been on a sent order, which leaves the amount to the level.
    std::optional<double> last_ordered;
    double pack, minimum, suggested;
  };
  // The minimum is applied before rounding to cases. With 15 needed, a minimum of 30 and packs of
  // 24, the larger is 30 and two cases make 48; rounding first would give 24 and then 30, which is
  // no whole number of cases.
  const Case cases[] = {
      {10, 5, {}, 1, 0, 15},    // by the piece: 2×10−5
      {10, 5, {}, 24, 0, 24},   // 15 pieces: one case
      {20, 0, {}, 24, 0, 48},   // 40 pieces: two cases
      {12, 0, {}, 24, 0, 24},   // exactly one case
      {10, 5, {}, 24, 48, 48},  // the minimum is two cases
      {10, 5, {}, 24, 30, 48},  // a minimum between cases: up to whole cases
      {10, 5, {}, 1, 25, 25},   // a minimum by the piece
      {10, 5, 30, 24, 0, 48},   // last ordered 30: two cases
      {10, 5, 48, 24, 0, 48},   // last ordered 48 is already whole cases
      {0, -3, {}, 6, 0, 6},     // oversold, no level: at least 1, one pack
      {5, 4.5, {}, 1, 0.5, 6},  // the level wins over a small minimum
  };
  int n = 0;
  // The items of earlier rounds stay in the store and go on being suggested, so each round has to
  // pick out its own.
  for (const Case& c : cases) {
    // Records the row's index before n is raised below, so a failure names the row in the table.
    SCOPED_TRACE(n);
    // The name serves as the supplier too, which gives each item a group to itself and makes its
    // first line the right one.
    const std::string name = "Item " + std::to_string(n++);
    const auto id = add_item({{"name", name},
                              {"supplier", name},
                              {"quantity", c.on_hand},
                              {"low_stock", c.low},
                              {"order_pack", c.pack},
                              {"min_order", c.minimum}});
    // The order must be sent, because a draft does not count as a last order.
    if (c.last_ordered) {
      const auto sent = draft(name, json::array({line(id, *c.last_ordered, 1)}));
      ok("mark_order_sent", json{{"id", sent}}.dump());
    }
    const json suggested = json::parse(ok("suggest_orders", "{}"));
    const auto group = std::find_if(suggested.begin(), suggested.end(),
                                    [&](const json& g) { return g["supplier"] == name; });
    // Stops the test here when the group is missing, since the lines below would read past the end
    // of the array.
    ASSERT_NE(group, suggested.end());
    EXPECT_EQ((*group)["lines"][0]["suggested"], c.suggested);
    EXPECT_EQ((*group)["lines"][0]["order_pack"], c.pack);
  }
}

TEST_F(OrdersTest, AnItemKeepsHowItIsBoughtUntilToldOtherwise) {
  const auto id = add_item({{"name", "Bolt"}});
  // Asks the store again on each call, so the checks after a save do not see an old item.
  const auto item = [&] { return json::parse(ok("get_item", json{{"id", id}}.dump())); };
  // An item saved without buying terms is bought by the piece and has no minimum.
  EXPECT_EQ(item()["order_pack"], 1);
  EXPECT_EQ(item()["min_order"], 0);
  ok("save_item",
     json{{"item", {{"id", id}, {"name", "Bolt"}, {"order_pack", 24}, {"min_order", 48}}}}.dump());
  EXPECT_EQ(item()["order_pack"], 24);
  EXPECT_EQ(item()["min_order"], 48);
  // A save without them (every caller of before) keeps them; one of them alone changes it alone.
  ok("save_item", json{{"item", {{"id", id}, {"name", "Bolt M8"}}}}.dump());
  // A minimum of 0 that is given must be told apart from one that is left out: this call sets 48
  // back to 0, the call before it kept 48.
  ok("save_item", json{{"item", {{"id", id}, {"name", "Bolt M8"}, {"min_order", 0}}}}.dump());
  EXPECT_EQ(item()["order_pack"], 24);
  EXPECT_EQ(item()["min_order"], 0);

  // Taken once before the loop, so it must still match after all three refused saves.
  const std::string before = db->snapshot();
  // The values are wrapped in json so that the three tuples have one type; a bare 0 next to 2.5
  // would keep the list from being deduced.
  for (const auto& [key, value, refusal] :
       {std::tuple{"order_pack", json(0), "order pack must be a whole number of at least 1"},
        std::tuple{"order_pack", json(2.5), "order pack must be a whole number of at least 1"},
        std::tuple{"min_order", json(-1), "minimum order must be a number of 0 or more"}}) {
    EXPECT_EQ(
        error("save_item", json{{"item", {{"id", id}, {"name", "Renamed"}, {key, value}}}}.dump()),
        refusal);
  }
  // Each refused save also carried the name "Renamed", so this fails if the valid part of a save
  // was kept while the bad field was refused.
  EXPECT_EQ(db->snapshot(), before);
  ok("delete_item", json{{"id", id}}.dump());
  // The buying terms live in a table of their own and have to go with the item, or rows would stay
  // behind for an id that is gone.
  EXPECT_EQ(db->text("SELECT count(*) FROM item_purchasing"), "0");
}

// Follows one order from its first delivery to beyond what was ordered, and checks that each
// delivery is tied to its movement in the stock log.
TEST_F(OrdersTest, PartialThenFullDeliveryAndMoreThanOrdered) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 1}, {"unit_cost", 1}});
  const auto washer = add_item({{"name", "Washer"}});
  const auto id = draft("Acme", json::array({line(bolt, 10, 3), line(nut, 4, 1)}));
  ok("mark_order_sent", json{{"id", id}}.dump());
  EXPECT_EQ(status(id), "sent");

  // The nut line with quantity 0 is skipped and not counted, so the reply is "1". The spaces
  // around the reference must not reach the logged reason checked below.
  EXPECT_EQ(receive(id, json::array({got(bolt, 6, 3), got(nut, 0, 1)}), " INV-9 "), "1");
  // 6 of 10 bolts and none of the 4 nuts are in, so the order stays open.
  EXPECT_EQ(status(id), "partly received");
  EXPECT_EQ(db->text("SELECT reason FROM stock_log ORDER BY id DESC LIMIT 1"),
            "Received \u00B7 PO-0001 \u00B7 INV-9");

  // The rest, one more bolt than ordered, and a washer nobody ordered.
  EXPECT_EQ(receive(id, json::array({got(bolt, 5, 3), got(nut, 4, 1.5), got(washer, 2, 0.5)})),
            "3");
  // Bolts are now 6 + 5 = 11 against 10 ordered. More than ordered closes a line just as the exact
  // quantity does, and the total is not cut to 10.
  const json done = order(id);
  EXPECT_EQ(done["status"], "received");
  EXPECT_EQ(done["lines"].size(), 3u);
  EXPECT_EQ(done["lines"][0]["received"], 11);
  EXPECT_EQ(done["lines"][1]["received"], 4);
  // A copy that can be changed, because the id and time of the movement are taken out before the
  // rest is compared.
  json washer_line = done["lines"][2];
  ASSERT_EQ(washer_line["receipts"].size(), 1u);
  // The washer was the last line of the last delivery, so its movement is the newest in the log.
  // dump() turns the id into text to match what the query returns.
  EXPECT_EQ(washer_line["receipts"][0]["movement_id"].dump(),
            db->text("SELECT max(id) FROM stock_log"));
  EXPECT_EQ(washer_line["receipts"][0]["received_at"],
            db->text("SELECT created_at FROM stock_log ORDER BY id DESC LIMIT 1"));
  // Both have been checked above and cannot be written into a fixed expected text.
  washer_line["receipts"][0].erase("movement_id");
  washer_line["receipts"][0].erase("received_at");
  // The washer was not on the order, so it gets a line with 0 ordered; its value is 2 × 0.5 = 1.
  EXPECT_EQ(washer_line,
            json::parse(
                R"({"id":3,"name":"Washer","sku":"","ordered":0,"received":2,"unit_cost":0.5,)"
                R"("gone":false,"order_pack":1,"received_value":1,"received_cost":0.5,"receipts":[)"
                R"({"quantity":2,"unit_cost":0.5,"cost_given":true}]})"));
  // Without a reference the reason ends at the order number, with no separator left hanging.
  EXPECT_EQ(db->text("SELECT reason FROM stock_log ORDER BY id DESC LIMIT 1"),
            "Received \u00B7 PO-0001");
  EXPECT_EQ(error("cancel_order", json{{"id", id}}.dump()), "A received order cannot be cancelled");
}

// The same delivery booked on an order and by receive_stock leaves twin items
// exactly alike.
TEST_F(OrdersTest, AveragesTheUnitCostAsReceiveStockDoes) {
  // The pairs cover stock above zero, below zero, a fraction of a piece and an item with neither
  // stock nor cost. In the first, 10 at 2 and 5 at 3 average to 35 / 15 = 2.3333.
  const json starts[] = {{{"quantity", 10}, {"unit_cost", 2}},
                         {{"quantity", -5}, {"unit_cost", 2}},
                         {{"quantity", 3}, {"unit_cost", 1}},
                         {{"quantity", 0}, {"unit_cost", 0}}};
  // The last delivery has no cost, so it also compares how both commands treat a missing one.
  const json lines[] = {{{"qty", 5}, {"cost", 3}},
                        {{"qty", 10}, {"cost", 4}},
                        {{"qty", 0.5}, {"cost", 1.7}},
                        {{"qty", 4}}};
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    // Both twins come from this one object and differ in name alone, so a difference in the result
    // comes from the way of receiving.
    json item = starts[i];
    item["name"] = "On order " + std::to_string(i);
    const auto ordered = add_item(item);
    item["name"] = "Twin " + std::to_string(i);
    const auto twin = add_item(item);
    // The ordered cost of 9 appears in none of the deliveries. If the item's average took it in,
    // above all when the delivery gives no cost, the order's item would part from its twin.
    const auto id = draft("Acme", json::array({line(ordered, 1, 9)}));
    json on_order = lines[i];
    on_order["id"] = ordered;
    json by_hand = lines[i];
    by_hand["id"] = twin;
    receive(id, json::array({on_order}));
    ok("receive_stock", json{{"lines", json::array({by_hand})}, {"reference", ""}}.dump());
    EXPECT_EQ(item_state(ordered), item_state(twin)) << i;
  }
}

// Each refused delivery must leave stock, log, receipts and status as they were, including when
// good lines come before the bad one.
TEST_F(OrdersTest, AFailedDeliveryBooksNothing) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 1}});
  const auto nut = add_item({{"name", "Nut"}, {"quantity", 1}});
  const auto id = draft("Acme", json::array({line(bolt, 5, 1), line(nut, 5, 1)}));
  ok("mark_order_sent", json{{"id", id}}.dump());
  ok("delete_item", json{{"id", nut}}.dump());
  // Taken after the setup, so what the setup itself logged is not held against the deliveries.
  const std::string log_before = db->text("SELECT count(*) FROM stock_log");

  // The bolt line comes first and is valid, so booking line by line without taking it back would
  // leave 5 bolts in stock. The deleted nut can still be named because the order keeps its name.
  EXPECT_EQ(receive_error(id, json::array({got(bolt, 5, 1), got(nut, 5, 1)})),
            "Nut is no longer in the store; nothing was received");
  // Of a delivery of many lines, the one at fault is named.
  json many = json::array();
  // The same item may appear repeatedly in one delivery: these lines pass, and the refusal is
  // about the last one.
  for (int i = 0; i < 2000; ++i) many.push_back(got(bolt, 1, 1));
  // This id was never in the store or on the order, so there is no name to show and the message
  // falls back to the number.
  many.push_back(got(nut + 50, 1, 1));
  EXPECT_EQ(receive_error(id, many), "item #" + std::to_string(nut + 50) +
                                         " is no longer in the store; nothing was received");
  EXPECT_EQ(receive_error(99, json::array({got(bolt, 5, 1)})), "No such order");
  EXPECT_EQ(receive_error(id, json::array({got(bolt, -1, 1)})),
            "A received quantity must be a number above 0");
  // A quantity of 0 is no error in itself, unlike −1; the line is left out, and a delivery with no
  // lines left is refused.
  EXPECT_EQ(receive_error(id, json::array({got(bolt, 0, 1)})), "nothing to receive");
  EXPECT_EQ(receive_error(id, json::array({got(bolt, 1, -2)})),
            "A unit cost must be a number of 0 or more");

  // One piece at no cost, just as the item was added.
  EXPECT_EQ(item_state(bolt), "1.0@0.0");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), log_before);
  EXPECT_EQ(db->text("SELECT count(*) FROM purchase_order_receipt"), "0");
  EXPECT_EQ(status(id), "sent");
}

TEST_F(OrdersTest, ADraftWithALineWhoseItemIsGoneIsNotSent) {
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const auto nut = add_item({{"name", "Nut"}, {"sku", "N-1"}});
  const auto id = draft("Acme", json::array({line(bolt, 5, 1), line(nut, 5, 1)}));
  ok("delete_item", json{{"id", nut}}.dump());
  // Name and SKU come from the order's line, since the item is no longer there to ask.
  EXPECT_EQ(error("mark_order_sent", json{{"id", id}}.dump()),
            "Nut (N-1) is no longer in the store: remove its line to send the order");
  EXPECT_EQ(status(id), "draft");
  // The order says which lines are gone, for the page to offer to drop them.
  EXPECT_EQ(order(id)["lines"][0]["gone"], false);
  // Lines keep the order in which they were saved, so the nut is the second.
  EXPECT_EQ(order(id)["lines"][1]["gone"], true);
  // Without it, the rest goes.
  ok("save_order",
     json{{"order", {{"id", id}, {"supplier", "Acme"}, {"lines", json::array({line(bolt, 5, 1)})}}}}
         .dump());
  ok("mark_order_sent", json{{"id", id}}.dump());
  EXPECT_EQ(status(id), "sent");
}

TEST_F(OrdersTest, CancellingAndWhatACancelledOrderRefuses) {
  const auto bolt = add_item({{"name", "Bolt"}});
  // One order for each state that can be cancelled: draft, sent and partly received.
  const auto a_draft = draft("Acme", json::array({line(bolt, 5, 1)}));
  const auto sent = draft("Acme", json::array({line(bolt, 5, 1)}));
  const auto partly = draft("Acme", json::array({line(bolt, 5, 1)}));
  ok("mark_order_sent", json{{"id", sent}}.dump());
  receive(partly, json::array({got(bolt, 2, 1)}));  // a draft received is sent
  EXPECT_EQ(status(partly), "partly received");
  // A partly received order counts as sent, so it gets this message even though mark_order_sent
  // was never called for it.
  EXPECT_EQ(error("mark_order_sent", json{{"id", partly}}.dump()),
            "This order has been sent already");

  for (const auto id : {a_draft, sent, partly}) {
    // A command with nothing to report answers with JSON null, which arrives as this text.
    EXPECT_EQ(ok("cancel_order", json{{"id", id}}.dump()), "null");
    EXPECT_EQ(status(id), "cancelled");
  }
  // Cancelling is final: a second cancel, sending and receiving all give the same refusal.
  EXPECT_EQ(error("cancel_order", json{{"id", sent}}.dump()), "This order is cancelled");
  EXPECT_EQ(error("mark_order_sent", json{{"id", sent}}.dump()), "This order is cancelled");
  EXPECT_EQ(receive_error(sent, json::array({got(bolt, 1, 1)})), "This order is cancelled");
  EXPECT_EQ(error("cancel_order", R"({"id":42})"), "No such order");
  EXPECT_EQ(error("get_order", R"({"id":42})"), "No such order");
  // What arrived before the cancelling stays on the order.
  EXPECT_EQ(order(partly)["lines"][0]["received"], 2);
}

TEST_F(OrdersTest, UndoingAReceiptOpensTheOrderAgain) {
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 2}, {"unit_cost", 1}});
  const auto id = draft("Acme", json::array({line(bolt, 4, 3)}));
  ok("mark_order_sent", json{{"id", id}}.dump());
  receive(id, json::array({got(bolt, 4, 3)}));
  EXPECT_EQ(status(id), "received");
  // 2 at 1 and 4 at 3 make 14 over 6 pieces, kept to four decimals.
  EXPECT_EQ(item_state(bolt), "6.0@2.3333");

  // last_movements gives the ids of the latest booking as a JSON array, which undo takes as it is.
  ok("undo", json{{"movements", json::parse(ok("last_movements"))}}.dump());

  // The order goes back to sent and not to draft, because it is still with the supplier.
  EXPECT_EQ(status(id), "sent");
  EXPECT_EQ(order(id)["lines"][0]["received"], 0);
  // The old cost must come back exactly. Working it out from the rounded average would give (6 ×
  // 2.3333 − 12) / 2 = 0.9999.
  EXPECT_EQ(item_state(bolt), "2.0@1.0");
  // With its receipt undone the order counts as open again; while received it could not be
  // cancelled.
  EXPECT_EQ(ok("cancel_order", json{{"id", id}}.dump()), "null");
}

// What an order shows of a line ordered as 20 at 17.10 after a run of
// deliveries and corrections, read after a restart.
struct ReceivedCase {
  // Also what a failing case is printed as.
  const char* name;
  // Steps: "14@15" receives 14 at 15.00, "14" receives 14 without a cost,
  // "reverse N" and "undo N" correct the Nth delivery (from 1).
  std::vector<std::string> steps;
  // The quantity still standing after the corrections, not all that ever arrived.
  double received;
  // Average per piece over the standing deliveries; empty when none stands, which the order shows
  // as null.
  std::optional<double> received_cost;
  // The sum of quantity × cost over the standing deliveries, 0 when there are none.
  double received_value;
  // Each standing delivery as quantity@unit_cost, "?" marking a cost not given.
  std::string receipts;
};

// Prints the case by its name, as for the refusals.
void PrintTo(const ReceivedCase& c, std::ostream* out) {
  *out << c.name;
}

// Runs the same delivery script check for each row, with the order helpers at hand.
class ReceivedCostTest : public OrdersTest, public ::testing::WithParamInterface<ReceivedCase> {};

// Plays the steps of a row against one sent order, restarts the store, and compares quantity,
// average, value and the list of receipts with the row.
TEST_P(ReceivedCostTest, TheOrderShowsWhatCameAtWhatCost) {
  const ReceivedCase& c = GetParam();
  // The item starts with 3 at 16, a cost that is neither the ordered nor a delivered one in these
  // cases. After 14 at 15 its own average is 258 / 17, about 15.18, so an order that showed the
  // item's cost instead of the deliveries' would fail.
  const auto bolt = add_item({{"name", "Bolt"}, {"quantity", 3}, {"unit_cost", 16}});
  const auto id = draft("Acme", json::array({line(bolt, 20, 17.1)}));
  ok("mark_order_sent", json{{"id", id}}.dump());
  std::vector<std::string> deliveries;  // each delivery's movement
  for (const std::string& step : c.steps) {
    // rfind with position 0 tests whether the step starts with the word. The 8 here and the 5
    // below are the lengths of "reverse " and "undo ", so what remains is the number.
    if (step.rfind("reverse ", 0) == 0) {
      // Steps count from 1 and the vector from 0. at() throws when a row names a delivery that has
      // not been made yet.
      ok("reverse_movement",
         json{{"id", std::stoll(deliveries.at(std::stoul(step.substr(8)) - 1))}}.dump());
    } else if (step.rfind("undo ", 0) == 0) {
      ok("undo", json{{"movements",
                       json::array({std::stoll(deliveries.at(std::stoul(step.substr(5)) - 1))})}}
                     .dump());
    } else {
      // Without an "@" the position is npos, and substr then takes the whole step as the quantity.
      const auto at = step.find('@');
      json got_line = {{"id", bolt}, {"qty", std::stod(step.substr(0, at))}};
      // The key is left out when the step has no cost. "2@0" does send a cost of 0, and the two
      // must be told apart.
      if (at != std::string::npos) got_line["cost"] = std::stod(step.substr(at + 1));
      receive(id, json::array({got_line}));
      // A delivery here has one line and so one movement, the newest in the log. Corrections are
      // not added, so the numbers in the steps count deliveries alone.
      deliveries.push_back(db->text("SELECT max(id) FROM stock_log"));
    }
  }
  // What is checked below has to come from the database and not from anything the running store
  // still held.
  reopen();

  const json got_order = order(id);
  const json& l = got_order["lines"][0];
  EXPECT_EQ(l["ordered"], 20);
  EXPECT_EQ(l["unit_cost"], 17.1);
  EXPECT_DOUBLE_EQ(l["received"].get<double>(), c.received);
  EXPECT_NEAR(l["received_value"].get<double>(), c.received_value, 1e-9);
  // Separates "no cost yet" from a cost of 0, which comparing plain numbers could not do.
  if (c.received_cost) {
    EXPECT_NEAR(l["received_cost"].get<double>(), *c.received_cost, 1e-9);
  } else {
    EXPECT_TRUE(l["received_cost"].is_null()) << l;
  }
  std::string receipts;
  for (const json& r : l["receipts"]) {
    // Built in the order the receipts are listed, so the comparison also checks that the oldest
    // comes first.
    receipts += (receipts.empty() ? "" : " ") + r["quantity"].dump() + "@" + r["unit_cost"].dump() +
                (r["cost_given"].get<bool>() ? "" : "?");
  }
  EXPECT_EQ(receipts, c.receipts);
  // The ordered figures stay as ordered beside them.
  EXPECT_NEAR(got_order["total"].get<double>(), 342, 1e-9);
  EXPECT_NEAR(got_order["received_total"].get<double>(), c.received_value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedCostTest,
    ::testing::Values(
        ReceivedCase{"nothing yet", {}, 0, std::nullopt, 0, ""},
        ReceivedCase{"cheaper than ordered", {"14@15"}, 14, 15, 210, "14@15"},
        ReceivedCase{"two deliveries at different costs",
                     {"14@15", "6@17.1"},
                     20,
                     312.6 / 20,
                     312.6,
                     "14@15 6@17.1"},
        ReceivedCase{"a reversal takes its delivery's cost out",
                     {"14@15", "6@17.5", "reverse 1"},
                     6,
                     17.5,
                     105,
                     "6@17.5"},
        ReceivedCase{"an undo takes its delivery's cost out",
                     {"14@15", "6@16", "undo 2"},
                     14,
                     15,
                     210,
                     "14@15"},
        ReceivedCase{"every delivery reversed", {"14@15", "reverse 1"}, 0, std::nullopt, 0, ""},
        ReceivedCase{"a delivery without a cost came at the ordered cost",
                     {"14", "6@15"},
                     20,
                     (14 * 17.1 + 90) / 20,
                     14 * 17.1 + 90,
                     "14@17.1? 6@15"},
        ReceivedCase{"a free delivery is a cost given", {"2@0", "2@15"}, 4, 7.5, 30, "2@0 2@15"},
        ReceivedCase{
            "more than ordered", {"20@15", "5@12"}, 25, (300 + 60) / 25.0, 360, "20@15 5@12"}));

// A store whose receipts were booked before their costs were kept: they
// count at the line's ordered cost, and a delivery since keeps its own.
TEST_F(OrdersTest, ReceiptsFromBeforeCostsWereKeptCountAtTheOrderedCost) {
  // The steps are a delivery with its cost, the loss of the cost table, and a second delivery
  // after the store has opened again.
  const auto bolt = add_item({{"name", "Bolt"}});
  const auto id = draft("Acme", json::array({line(bolt, 20, 17.1)}));
  receive(id, json::array({got(bolt, 14, 15)}));
  // The store is closed before a table is taken from under it, and the reopen below has to bring
  // the table back for the next delivery's cost.
  store.reset();
  db->exec("DROP TABLE purchase_order_receipt_cost");
  reopen();
  // The 15 of the first delivery went with the table, so the ordered 17.1 takes its place.
  EXPECT_NEAR(order(id)["lines"][0]["received_cost"].get<double>(), 17.1, 1e-9);
  receive(id, json::array({got(bolt, 6, 15)}));
  // 14 × 17.1 = 239.4 for the old receipt and 6 × 15 = 90 for the new one: both kinds add up in
  // one total.
  EXPECT_NEAR(order(id)["received_total"].get<double>(), 14 * 17.1 + 90, 1e-9);
}

// Runs pdftotext and collects what it writes to standard output, which the lone "-" asks for. The
// -layout option keeps the cells of a table row on one line, and the check of packs and cases
// depends on that.
std::string pdf_text(const std::filesystem::path& pdf) {
  FILE* pipe = popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r");
  if (!pipe) return "";
  std::string text;
  char buffer[4096];
  std::size_t got_bytes;
  // fread gives 0 at the end of the output; the last block is usually shorter than the buffer, so
  // just the bytes read are appended.
  while ((got_bytes = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, got_bytes);
  // pclose waits for the program and gives its exit status. On failure the text read so far is
  // dropped for a message that then shows up in the failed comparison.
  return pclose(pipe) == 0 ? text : "pdftotext failed";
}

// text without spaces, line breaks and the marks of direction (U+200E,
// U+200F, U+202A to U+202E) that pdftotext puts around right-to-left text.
std::string without_spaces_and_marks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // char may be signed, and a negative value would never equal 0xE2.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\f') continue;
    // The marks are three bytes in UTF-8, starting with E2 80; the length is checked first so that
    // a cut-off sequence at the end is not read past.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      const unsigned char last = static_cast<unsigned char>(text[i + 2]);
      // U+200E and U+200F end in 8E and 8F, U+202A to U+202E in AA to AE. Other characters with
      // the same start, such as the ellipsis E2 80 A6, are kept.
      if (last == 0x8E || last == 0x8F || (last >= 0xAA && last <= 0xAE)) {
        // Skips two bytes here and the third through the loop's own step.
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// pdftotext's text with no-break and narrow no-break spaces as plain ones.
std::string with_plain_spaces(std::string text) {
  // The marks take two and three bytes and are replaced by one, so the text shrinks; each pass
  // removes one mark, which is what ends the inner loop.
  for (const std::string mark : {"\u00A0", "\u202F"}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), " ");
  }
  return text;
}

TEST_F(OrdersTest, ThePaperIsWrittenTheChosenLanguagesWayAndTheCsvKeepsItsFixedForm) {
  ok("save_business", R"({"business":{"name":"Eisenwaren Huber","currency":"EUR"}})");
  ok("save_language", R"({"language":"de"})");
  const auto hinge = add_item({{"name", "Hinge"}, {"sku", "H-1"}});
  const auto id = draft("Acme", json::array({line(hinge, 2.5, 1234.5)}));
  // Stands for the path chosen in the save dialog, so it has to be set before the command runs.
  desktop.save_path = (dir / "order.pdf").string();
  ok("save_order_pdf", json{{"id", id}}.dump());
  // The amounts are written with a no-break space before the euro sign, while the expected texts
  // below use a plain one.
  const std::string text = with_plain_spaces(pdf_text(dir / "order.pdf"));
  // 2.5 × 1234.5 = 3086.25, with a comma for the decimals and points between the thousands.
  for (const char* expected : {"2,5", "1.234,50 \u20AC", "3.086,25 \u20AC"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  EXPECT_THAT(text, Not(HasSubstr("1234.50")));
  // The time starts with YYYY-MM-DD; the pieces are put together again as DD.MM.YYYY, the German
  // way.
  const std::string today = now_utc().substr(0, 10);
  EXPECT_THAT(text,
              HasSubstr(today.substr(8, 2) + "." + today.substr(5, 2) + "." + today.substr(0, 4)));
  desktop.save_path = (dir / "order.csv").string();
  ok("export_order_csv", json{{"id", id}}.dump());
  // Read as binary so that the \r\n line ends reach the comparison unchanged.
  std::ifstream csv(dir / "order.csv", std::ios::binary);
  std::stringstream content;
  content << csv.rdbuf();
  // The language does not touch the CSV: decimals keep the point, thousands are not grouped, and
  // zeros at the end are left off.
  EXPECT_THAT(content.str(), HasSubstr("Acme,H-1,Hinge,2.5,1234.5,3086.25,1,2.5\r\n"));
}

TEST_F(OrdersTest, ThePaperAndTheCsvHoldTheWholeOrder) {
  ok("save_business", R"({"business":{"name":"Corner Hardware","email":"shop@corner.example",)"
                      R"("phone":"","address":"","currency":"EUR"}})");
  // The comma in this name and the quotes in the next are there for the CSV's quoting rules.
  const auto bolt = add_item({{"name", "Bolt, 8 mm"}, {"sku", "B-8"}});
  const auto tape = add_item({{"name", "Tape \"wide\""}, {"sku", "T-50"}});
  const auto id = draft("Acme Supplies", json::array({line(bolt, 120, 0.15), line(tape, 2.5, 4)}));

  desktop.save_path = (dir / "order.pdf").string();
  // The reply is the chosen path as a JSON string, so the expected text goes through dump() to get
  // the same quotes and escapes.
  EXPECT_EQ(ok("save_order_pdf", json{{"id", id}}.dump()), json(*desktop.save_path).dump());
  desktop.print_to = (dir / "printed.pdf").string();
  EXPECT_EQ(ok("print_order", json{{"id", id}}.dump()), "\"printed\"");
  // The print job is described by its title and the paper size, 210 × 297 mm, which is A4.
  EXPECT_THAT(desktop.printed, ElementsAre("Purchase order PO-0001 210\u00D7297"));
  // Saving and printing must give the same content, so both files go through one list.
  for (const char* file : {"order.pdf", "printed.pdf"}) {
    const std::string text = pdf_text(dir / file);
    // 120 × 0.15 = 18.00 and 2.5 × 4 = 10.00, together 28.00. No language is set here, and the
    // currency sign stands before the figure.
    for (const char* expected :
         {"Corner Hardware", "shop@corner.example", "Purchase order PO-0001", "To: Acme Supplies",
          "B-8", "Bolt, 8 mm", "120", "\u20AC0.15", "\u20AC18.00", "T-50", "2.5", "\u20AC10.00",
          "Total", "\u20AC28.00"}) {
      EXPECT_THAT(text, HasSubstr(expected)) << file;
    }
  }

  desktop.save_path = (dir / "order.csv").string();
  EXPECT_EQ(ok("export_order_csv", json{{"id", id}}.dump()), json(*desktop.save_path).dump());
  std::ifstream csv(dir / "order.csv", std::ios::binary);
  std::stringstream content;
  content << csv.rdbuf();
  // A field with a comma or a quote is put in quotes, and a quote within it is doubled. With a
  // pack of 1 the Cases column repeats the quantity, even for 2.5.
  EXPECT_EQ(content.str(),
            "Order,Supplier,SKU,Item,Quantity,Unit cost,Line total,Pack,Cases\r\n"
            "PO-0001,Acme Supplies,B-8,\"Bolt, 8 mm\",120,0.15,18,1,120\r\n"
            "PO-0001,Acme Supplies,T-50,\"Tape \"\"wide\"\"\",2.5,4,10,1,2.5\r\n");
  // The names suggested in the two save dialogs; printing suggests none.
  EXPECT_THAT(desktop.offered_names, ElementsAre("PO-0001.pdf", "PO-0001.csv"));

  // No path means that the dialog was cancelled. That is no error: the reply is null.
  desktop.save_path.reset();
  EXPECT_EQ(ok("export_order_csv", json{{"id", id}}.dump()), "null");
  EXPECT_EQ(error("save_order_pdf", R"({"id":5})"), "No such order");
}

// A line bought by the case says on paper and in CSV how many cases of
// which pack it is; a quantity that is not whole cases says the pieces over
// on paper and leaves Cases empty in CSV; lines of single pieces leave the
// pack columns empty on paper.
TEST_F(OrdersTest, ThePaperAndTheCsvShowPacksAndCases) {
  // 48 bolts are 2 cases of 24, 30 nuts are 2 cases of 12 and 6 over, and the tape is bought by
  // the piece.
  const auto bolt = add_item({{"name", "Bolts"}, {"sku", "B-24"}, {"order_pack", 24}});
  const auto nut = add_item({{"name", "Nuts"}, {"sku", "N-12"}, {"order_pack", 12}});
  const auto tape = add_item({{"name", "Tape"}, {"sku", "T-1"}});
  const auto id =
      draft("Acme", json::array({line(bolt, 48, 0.1), line(nut, 30, 0.05), line(tape, 3, 2)}));

  desktop.save_path = (dir / "order.pdf").string();
  EXPECT_EQ(ok("save_order_pdf", json{{"id", id}}.dump()), json(*desktop.save_path).dump());
  const std::string text = pdf_text(dir / "order.pdf");
  EXPECT_THAT(text, HasSubstr("Pack"));
  EXPECT_THAT(text, HasSubstr("Cases"));
  // Each line's first cells in order: SKU, item, pack, cases, quantity
  // (pdftotext reads the thin spaces of "2 + 6" as none).
  std::istringstream lines(text);
  std::vector<std::string> rows;
  for (std::string each; std::getline(lines, each);) {
    // Splitting at spaces gives one cell per column because the item names here are single words.
    // Empty columns vanish, so the tape's row has fewer cells and its quantity follows its name.
    std::istringstream words(each);
    std::vector<std::string> cells;
    for (std::string word; words >> word;) cells.push_back(word);
    if (!cells.empty() && (cells[0] == "B-24" || cells[0] == "N-12" || cells[0] == "T-1")) {
      std::string joined;
      // Six cells reach as far as the unit cost; the line total after it is left off for rows that
      // have all columns.
      for (std::size_t i = 0; i < cells.size() && i < 6; ++i) joined += (i ? " " : "") + cells[i];
      rows.push_back(joined);
    }
  }
  EXPECT_THAT(rows, ElementsAre("B-24 Bolts 24 2 48 $0.10", "N-12 Nuts 12 2+6 30 $0.05",
                                "T-1 Tape 3 $2.00 $6.00"));

  desktop.save_path = (dir / "order.csv").string();
  EXPECT_EQ(ok("export_order_csv", json{{"id", id}}.dump()), json(*desktop.save_path).dump());
  std::ifstream csv(dir / "order.csv", std::ios::binary);
  std::stringstream content;
  content << csv.rdbuf();
  // 30 / 12 is 2.5 cases, which is not whole, so the field after the pack is empty but its comma
  // stays.
  EXPECT_EQ(content.str(),
            "Order,Supplier,SKU,Item,Quantity,Unit cost,Line total,Pack,Cases\r\n"
            "PO-0001,Acme,B-24,Bolts,48,0.1,4.8,24,2\r\n"
            "PO-0001,Acme,N-12,Nuts,30,0.05,1.5,12,\r\n"
            "PO-0001,Acme,T-1,Tape,3,2,6,1,3\r\n");
}

// An order whose total is no amount could be neither printed nor received:
// refused at save, and one already stored is refused on paper and in CSV
// rather than written with an empty or infinite figure.
TEST_F(OrdersTest, AnOrderThatCannotBeTotalledIsRefused) {
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const auto nut = add_item({{"name", "Nut"}, {"sku", "N-1"}});
  const auto washer = add_item({{"name", "Washer"}, {"sku", "W-1"}});
  // Sends a new order, so a save that went through by mistake would be counted by the query below.
  const auto save_error = [&](const json& lines) {
    return error("save_order", json{{"order", {{"supplier", "Acme"}, {"lines", lines}}}}.dump());
  };
  // The product, 1e310, is beyond what a double can hold. The next line's 1e308 still fits and is
  // refused all the same, so the limit lies below the largest double.
  EXPECT_EQ(save_error(json::array({line(bolt, 1e300, 1e10)})), "line total is out of range");
  EXPECT_EQ(save_error(json::array({line(bolt, 1, 1e308)})), "line total is out of range");
  EXPECT_EQ(
      save_error(json::array({line(bolt, 8e305, 1), line(nut, 8e305, 1), line(washer, 8e305, 1)})),
      "order total is out of range");
  // None of the three refused saves may leave an order behind, not even one without lines.
  EXPECT_EQ(db->text("SELECT count(*) FROM purchase_order"), "0");
  // The largest that can be totalled is kept as given.
  const auto id = draft("Acme", json::array({line(bolt, 1e150, 1e150)}));
  // The product is computed here as well, because the literal 1e300 could differ from it in the
  // last bit.
  EXPECT_EQ(order(id)["total"], 1e150 * 1e150);

  // A store edited by hand.
  db->exec("UPDATE purchase_order_line SET unit_cost = 1e308");
  // The edited line comes to 1e150 × 1e308, which overflows. It never went through a save, so the
  // export has to check for itself.
  desktop.save_path = (dir / "order.csv").string();
  EXPECT_EQ(error("export_order_csv", json{{"id", id}}.dump()),
            "A figure of the order is out of range");
  // The figures are checked before the file is made, so a refused export leaves nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(dir / "order.csv"));
  desktop.save_path = (dir / "order.pdf").string();
  EXPECT_EQ(error("save_order_pdf", json{{"id", id}}.dump()), "line total is out of range");
  EXPECT_FALSE(std::filesystem::exists(dir / "order.pdf"));
}

// What a supplier reads: every figure whole, however long, unit costs with
// the decimals they have, the note as written, the shop's address and
// phone, names in any script, and a draft marked as one.
TEST_F(OrdersTest, ThePaperShowsEveryFigureWholeAndTheNoteAsWritten) {
  ok("save_business", json{{"business",
                            {{"name", "Corner Hardware"},
                             {"email", "shop@corner.example"},
                             {"phone", "+221 33 800 00 00"},
                             {"address", "12 Rue Carnot\nDakar"},
                             {"currency", "XOF"}}}}
                          .dump());
  const auto screw = add_item({{"name", "Wood screw"}, {"sku", "WS-3"}});
  const auto beam = add_item({{"name", "Steel beam"}, {"sku", "SB-12"}});
  const auto arabic = add_item({{"name", "\u0645\u0633\u0645\u0627\u0631"}, {"sku", "AR-1"}});
  const auto hebrew = add_item({{"name", "\u05D1\u05D5\u05E8\u05D2"}, {"sku", "HE-1"}});
  const auto japanese = add_item({{"name", "\u30CD\u30B8"}, {"sku", "JA-1"}});
  const auto greek = add_item({{"name", "\u0392\u03AF\u03B4\u03B1"}, {"sku", "EL-1"}});
  // Holds a character beyond U+FFFF and a tab, neither of which may stop the paper from being
  // made.
  const auto emoji = add_item({{"name", "Nut \U0001F529\tbox"}, {"sku", "EM-1"}});
  // Has a single line break, a sentence too long for one line and a blank line. Wrapping may split
  // it anywhere, so the checks look for short pieces.
  const std::string note =
      "Deliver to the back door.\nCall before coming: the gate is locked on Sundays and the "
      "yard is shared with the bakery next door, so please do not block its van.\n\nThank you!";
  const auto id = std::stoll(
      ok("save_order",
         json{{"order",
               {{"supplier", "Acme"},
                {"note", note},
                {"lines", json::array({line(screw, 1000, 0.035), line(beam, 1000000000, 15.900435),
                                       line(arabic, 1, 1), line(hebrew, 1, 1), line(japanese, 1, 1),
                                       line(greek, 1, 1), line(emoji, 1, 1)})}}}}
             .dump()));

  // Writes to the same path each time, so the second call shows the order after it was sent.
  const auto paper = [&]() {
    desktop.save_path = (dir / "order.pdf").string();
    ok("save_order_pdf", json{{"id", id}}.dump());
    return pdf_text(dir / "order.pdf");
  };
  std::string text = paper();
  // Unit costs are shown with up to four decimals, but the line total uses the full cost:
  // 1000000000 × 15.900435 is 15900435000.00, where the shown 15.9004 would give 15900400000.00.
  // Adding 35 for the screws and 1 for each of the five other lines makes 15900435040.00.
  for (const char* expected :
       {"CFA0.035", "CFA35.00", "CFA15.9004", "CFA15900435000.00", "CFA15900435040.00",
        "+221 33 800 00 00", "12 Rue Carnot", "Dakar", "DRAFT", "Deliver to the back door.",
        "do not block its van.", "Thank you!", "\u0392\u03AF\u03B4\u03B1", "\u30CD\u30B8"}) {
    EXPECT_THAT(text, HasSubstr(expected)) << text;
  }
  // Nothing cut, nothing drawn as a box.
  EXPECT_THAT(text, Not(HasSubstr("\u2026")));
  // Right-to-left names come back as their letters in reading order
  // (pdftotext sets their letters apart and marks the direction).
  const std::string letters = without_spaces_and_marks(text);
  EXPECT_THAT(letters, HasSubstr("\u05D1\u05D5\u05E8\u05D2")) << text;
  EXPECT_THAT(letters, HasSubstr("\u0645\u0633\u0645\u0627\u0631")) << text;

  ok("mark_order_sent", json{{"id", id}}.dump());
  text = paper();
  EXPECT_THAT(text, Not(HasSubstr("DRAFT")));
  EXPECT_THAT(text, HasSubstr("CFA15900435040.00"));
}

TEST_F(OrdersTest, ABackupCarriesTheOrders) {
  const auto bolt = add_item({{"name", "Bolt"}});
  const auto id = draft("Acme", json::array({line(bolt, 5, 1)}));
  // 2 of 5 arrive before the backup, so the backup holds an order that is partly received.
  receive(id, json::array({got(bolt, 2, 1)}));
  const json backup = json::parse(ok("create_backup"));
  ok("cancel_order", json{{"id", id}}.dump());
  // This order and the cancelling come after the backup, so neither may be there once it is
  // restored.
  draft("Brill", json::array());

  ok("restore_backup", json{{"name", backup["name"]}}.dump());

  const json list = json::parse(ok("list_orders"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["status"], "partly received");
  EXPECT_EQ(order(id)["lines"][0]["received"], 2);
}

// The cost each delivery came at goes into a backup and comes back with it,
// from the listed backups and from a copy saved elsewhere alike.
TEST_F(OrdersTest, ABackupCarriesWhatEachDeliveryCost) {
  const auto bolt = add_item({{"name", "Bolt"}});
  const auto id = draft("Acme", json::array({line(bolt, 20, 17.1)}));
  receive(id, json::array({got(bolt, 14, 15)}));
  // Sent without a cost, so the backup has to carry a delivery that counts at the ordered 17.1
  // next to one with its own cost.
  receive(id, json::array({{{"id", bolt}, {"qty", 2}}}));
  const json backup = json::parse(ok("create_backup"));
  // The copy is made from the same state as the listed backup, so both must bring back the same
  // order.
  const std::string copy = (dir / "copy.db").string();
  desktop.save_path = copy;
  ok("save_backup_copy");
  // The whole order is kept, with receipts, movement ids and times, and compared as one value
  // after each restore.
  const json before = order(id);
  // 14 × 15 = 210 and 2 × 17.1 = 34.2. Stops here if the starting point is wrong, since the
  // restores are measured against it.
  ASSERT_NEAR(before["received_total"].get<double>(), 210 + 2 * 17.1, 1e-9);
  // Afterwards: the second delivery reversed, a third at another cost.
  ok("reverse_movement", json{{"id", before["lines"][0]["receipts"][1]["movement_id"]}}.dump());
  receive(id, json::array({got(bolt, 4, 16)}));
  // Makes sure the order did change; otherwise the comparison after the restore would hold without
  // anything having been restored.
  ASSERT_NE(order(id), before);

  ok("restore_backup", json{{"name", backup["name"]}}.dump());
  EXPECT_EQ(order(id), before);

  // Changes the order once more, so that the second restore also has something to put right.
  receive(id, json::array({got(bolt, 4, 16)}));
  desktop.open_path = copy;
  ok("restore_backup_file", "{}");
  EXPECT_EQ(order(id), before);
  // A cost is stored just for the delivery that gave one. The delivery of 2 has no row, and the
  // ones at 16 went with the restore.
  EXPECT_EQ(db->text("SELECT group_concat(unit_cost) FROM purchase_order_receipt_cost"), "15.0");
}

}  // namespace
}  // namespace corvantis::testing
