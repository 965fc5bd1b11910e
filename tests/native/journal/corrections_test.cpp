#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;

// Three items with quantities and unit costs that an average would change.
class CorrectionsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db->exec(
        "INSERT INTO inventory (id,name,sku,quantity,unit_cost,low_stock) VALUES "
        "(1,'Bolt','B-1',10,2,0),(2,'Nut','N-1',3.5,0.1,0),(3,'Washer','W-1',0,0,0)");
  }

  // Every item's quantity and unit cost, exactly (as SQLite prints doubles
  // in full), and the number of movements.
  std::string items() {
    return db->text(
        "SELECT group_concat(id||'='||printf('%!.17g',quantity)||'@'||printf('%!.17g',unit_cost),"
        "' ') FROM (SELECT * FROM inventory ORDER BY id)");
  }
  std::string movements() { return db->text("SELECT count(*) FROM stock_log"); }
  std::string last() { return ok("last_movements"); }
};

// Each action, then Undo with the movements it booked: every item as it was,
// unit cost included, and one opposite movement per movement.
struct Action {
  const char* name;
  const char* command;
  const char* args;
  int booked;
};

class UndoActionTest : public CorrectionsTest, public ::testing::WithParamInterface<Action> {};

TEST_P(UndoActionTest, PutsEveryItemBackExactly) {
  const Action& action = GetParam();
  if (std::string(action.command) == "apply_count") {
    ok("set_count", R"({"id":1,"counted":7.25})");
    ok("set_count", R"({"id":2,"counted":3.5})");
    ok("set_count", R"({"id":3,"counted":4})");
  }
  const std::string before = items();
  ok(action.command, action.args);
  const std::string changed = items();
  ASSERT_NE(changed, before);
  const json ids = json::parse(last());
  ASSERT_EQ(static_cast<int>(ids.size()), action.booked) << ids.dump();

  EXPECT_EQ(ok("undo", json{{"movements", ids}}.dump()), std::to_string(action.booked));
  EXPECT_EQ(items(), before);
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log WHERE reason LIKE 'Undo: %'"),
            std::to_string(action.booked));
  EXPECT_EQ(db->real("SELECT total(change) FROM stock_log"), 0);
  // Once only.
  EXPECT_EQ(error("undo", json{{"movements", ids}}.dump()), "This movement was already reversed");
  EXPECT_EQ(items(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, UndoActionTest,
    ::testing::Values(
        Action{"sale", "adjust_stock", R"({"id":1,"change":-3,"reason":"Sale"})", 1},
        // The delivery averages both unit costs; undo must give back 2 and 0.1.
        Action{"delivery", "receive_stock",
               R"({"reference":"PO 7","lines":[{"id":1,"qty":5,"cost":3.3},)"
               R"({"id":2,"qty":0.7,"cost":0.35},{"id":3,"qty":2,"cost":9}]})",
               3},
        // The same item twice in one delivery: back to before the first line.
        Action{"delivery_twice", "receive_stock",
               R"({"reference":"","lines":[{"id":1,"qty":5,"cost":3},{"id":1,"qty":1,"cost":7}]})",
               2},
        Action{"count", "apply_count", R"({"reference":"Night"})", 2},
        Action{
            "import", "import_csv",
            R"({"file_name":"a.csv","text":"Name,SKU,Quantity,Unit Cost\nBolt,B-1,12,2.5\nNut,N-1,1,0.1\n"})",
            2}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(CorrectionsTest, UndoRefusesWhenAnItemChangedSinceAndChangesNothing) {
  ok("receive_stock", R"({"reference":"","lines":[{"id":1,"qty":5,"cost":4},{"id":2,"qty":1}]})");
  const std::string ids = json{{"movements", json::parse(last())}}.dump();

  // Another movement of one of the items.
  ok("adjust_stock", R"({"id":2,"change":-1,"reason":"Sale"})");
  std::string state = items() + movements();
  EXPECT_EQ(error("undo", ids), "Nut has changed since; nothing was undone");
  EXPECT_EQ(items() + movements(), state);

  // Booked back, but an edit of the unit cost without a movement: still changed.
  ok("receive_stock", R"({"reference":"","lines":[{"id":3,"qty":1}]})");
  const std::string other = json{{"movements", json::parse(last())}}.dump();
  db->exec("UPDATE inventory SET unit_cost = 5 WHERE id = 3");
  state = items() + movements();
  EXPECT_EQ(error("undo", other), "Washer has changed since; nothing was undone");
  EXPECT_EQ(items() + movements(), state);
}

// An edit that books nothing, then a delivery: undo gives back the edited
// cost, not the one before the edit.
TEST_F(CorrectionsTest, UndoAfterAnEditWithoutMovementRestoresTheEditedState) {
  ok("save_item", R"({"item":{"id":1,"name":"Bolt","sku":"B-1","quantity":10,"unit_cost":3}})");
  ok("receive_stock", R"({"reference":"","lines":[{"id":1,"qty":10,"cost":5}]})");
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=1"), 4);
  ok("undo", json{{"movements", json::parse(last())}}.dump());
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=1"), 3);
  EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE id=1"), 10);
}

TEST_F(CorrectionsTest, UndoErrors) {
  EXPECT_EQ(error("undo", R"({"movements":[99]})"), "No such movement");
  ok("adjust_stock", R"({"id":3,"change":2,"reason":""})");
  const std::string ids = json{{"movements", json::parse(last())}}.dump();
  db->exec("DELETE FROM inventory WHERE id=3");
  EXPECT_EQ(error("undo", ids), "No such item");
}

TEST_F(CorrectionsTest, ReverseBooksTheOppositeAndKeepsTheUnitCost) {
  ok("receive_stock", R"({"reference":"PO 9","lines":[{"id":1,"qty":10,"cost":6}]})");
  const std::int64_t delivery = json::parse(last())[0];
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=1"), 4);

  const std::string reversal = ok("reverse_movement", json{{"id", delivery}}.dump());
  EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE id=1"), 10);
  EXPECT_EQ(db->real("SELECT unit_cost FROM inventory WHERE id=1"), 4);
  EXPECT_EQ(db->text("SELECT change||' '||reason FROM stock_log WHERE id=" + reversal),
            "-10.0 Reversal of #" + std::to_string(delivery) + ": Received \u00b7 PO 9");

  // Both show what they are: the journal ties them together.
  const json page = json::parse(ok("list_movements", R"({"item":1})"));
  ASSERT_EQ(page["rows"].size(), 2u);
  EXPECT_EQ(page["rows"][0]["id"], std::stoll(reversal));
  EXPECT_EQ(page["rows"][0]["reverses"], delivery);
  EXPECT_TRUE(page["rows"][0]["reversed_by"].is_null());
  EXPECT_EQ(page["rows"][1]["reversed_by"], std::stoll(reversal));
  EXPECT_TRUE(page["rows"][1]["reverses"].is_null());

  const std::string state = items() + movements();
  EXPECT_EQ(error("reverse_movement", json{{"id", delivery}}.dump()),
            "This movement was already reversed");
  EXPECT_EQ(error("reverse_movement", R"({"id":)" + reversal + "}"),
            "A reversal cannot be reversed");
  EXPECT_EQ(error("reverse_movement", R"({"id":12345})"), "No such movement");
  EXPECT_EQ(items() + movements(), state);

  // An undo cannot be reversed either, and an undone movement counts as reversed.
  ok("adjust_stock", R"({"id":2,"change":-1,"reason":"Sale"})");
  const std::int64_t sale = json::parse(last())[0];
  ok("undo", json{{"movements", {sale}}}.dump());
  const std::int64_t undone = json::parse(ok("list_movements", R"({"item":2})"))["rows"][0]["id"];
  EXPECT_EQ(error("reverse_movement", json{{"id", undone}}.dump()),
            "A reversal cannot be reversed");
  EXPECT_EQ(error("reverse_movement", json{{"id", sale}}.dump()),
            "This movement was already reversed");

  db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (77,1,'gone')");
  EXPECT_EQ(
      error("reverse_movement", R"({"id":)" + db->text("SELECT max(id) FROM stock_log") + "}"),
      "No such item");
}

// A correction stands as booked: neither undone nor reversed.
TEST_F(CorrectionsTest, UndoRefusesACorrection) {
  ok("adjust_stock", R"({"id":1,"change":-3,"reason":"Sale"})");
  const std::string sale = db->text("SELECT max(id) FROM stock_log");
  const std::string reversal = ok("reverse_movement", R"({"id":)" + sale + "}");
  ok("adjust_stock", R"({"id":2,"change":1,"reason":"Found"})");
  const std::string found = db->text("SELECT max(id) FROM stock_log");
  ok("undo", R"({"movements":[)" + found + "]}");
  const std::string undone = db->text("SELECT max(id) FROM stock_log");

  const std::string state = items() + movements();
  EXPECT_EQ(error("undo", R"({"movements":[)" + reversal + "]}"), "A reversal cannot be undone");
  EXPECT_EQ(error("undo", R"({"movements":[)" + undone + "]}"), "An undo cannot be undone");
  EXPECT_EQ(items() + movements(), state);
}

// Deliveries on an order and their corrections in every order: after each
// step the order's received figure is what came onto the shelf, and every
// correction either goes through or changes nothing.
struct Step {
  const char* action;   // "receive", "reverse" or "undo"
  int target;           // for a correction: the index among booked movements
  const char* refusal;  // the expected error, or nullptr
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  double received;  // at the end
};

class CorrectionSequenceTest : public CorrectionsTest,
                               public ::testing::WithParamInterface<Sequence> {};

TEST_P(CorrectionSequenceTest, StockMovementsAndOrderAgree) {
  const std::string order =
      ok("save_order",
         R"({"order":{"supplier":"Acme","lines":[{"id":3,"quantity":8,"unit_cost":2}]}})");
  ok("mark_order_sent", R"({"id":)" + order + "}");
  std::vector<std::string> booked;
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE(std::string(step.action) + " " + std::to_string(step.target));
    const std::string before = items() + movements();
    std::string args;
    std::string command = "receive_order";
    if (std::string(step.action) == "receive") {
      args = R"({"id":)" + order + R"(,"reference":"","lines":[{"id":3,"qty":4,"cost":2}]})";
    } else {
      command = std::string(step.action) == "reverse" ? "reverse_movement" : "undo";
      const std::string id = booked.at(static_cast<std::size_t>(step.target));
      args = command == "undo" ? R"({"movements":[)" + id + "]}" : R"({"id":)" + id + "}";
    }
    if (step.refusal) {
      EXPECT_EQ(error(command, args), step.refusal);
      EXPECT_EQ(items() + movements(), before);
    } else {
      ok(command, args);
      booked.push_back(db->text("SELECT max(id) FROM stock_log"));
    }
    // Washer started at 0 and moves only through this order.
    const json got = json::parse(ok("get_order", R"({"id":)" + order + "}"));
    const double on_hand = db->real("SELECT quantity FROM inventory WHERE id=3");
    EXPECT_EQ(got["lines"][0]["received"].get<double>(), on_hand);
    EXPECT_EQ(db->real("SELECT total(change) FROM stock_log WHERE item_id=3"), on_hand);
    EXPECT_EQ(got["status"], on_hand == 0 ? "sent" : on_hand >= 8 ? "received" : "partly received");
  }
  EXPECT_EQ(db->real("SELECT quantity FROM inventory WHERE id=3"), GetParam().received);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CorrectionSequenceTest,
    ::testing::Values(Sequence{"reverse_then_undo_the_reversal",
                               {{"receive", 0, nullptr},
                                {"reverse", 0, nullptr},
                                {"undo", 1, "A reversal cannot be undone"},
                                {"reverse", 1, "A reversal cannot be reversed"},
                                {"undo", 0, "This movement was already reversed"},
                                {"receive", 0, nullptr},
                                {"receive", 0, nullptr}},
                               8},
                      Sequence{"undo_then_undo_the_undo",
                               {{"receive", 0, nullptr},
                                {"undo", 0, nullptr},
                                {"undo", 1, "An undo cannot be undone"},
                                {"reverse", 1, "A reversal cannot be reversed"},
                                {"reverse", 0, "This movement was already reversed"},
                                {"receive", 0, nullptr}},
                               4},
                      Sequence{"two_receipts_corrected_each_their_way",
                               {{"receive", 0, nullptr},
                                {"receive", 0, nullptr},
                                {"undo", 0, "Washer has changed since; nothing was undone"},
                                {"undo", 1, nullptr},
                                {"reverse", 0, nullptr},
                                {"undo", 3, "A reversal cannot be undone"},
                                {"undo", 2, "An undo cannot be undone"},
                                {"receive", 0, nullptr}},
                               4}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The write commands answer as before; the ids come from last_movements,
// which a write that books nothing empties.
TEST_F(CorrectionsTest, LastMovementsAreTheLatestWritesOnly) {
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":2,"reason":""})"), "12");
  EXPECT_EQ(last(), "[" + db->text("SELECT max(id) FROM stock_log") + "]");
  ok("apply_count", R"({"reference":""})");
  EXPECT_EQ(last(), "[]");
}

}  // namespace
}  // namespace corvantis::testing
