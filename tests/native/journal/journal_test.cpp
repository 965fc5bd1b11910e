#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;

// 600 movements over 2025 and early 2026 on four items, two at each time,
// ins and outs with fractions, reasons that hold the LIKE wildcards.
class JournalTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    db->exec(
        "INSERT INTO inventory (id,name,sku,quantity,unit_cost) VALUES "
        "(1,'Bolt','B-1',0,2.5),(2,'Nut','N-1',0,0.1),(3,'Blue 50% paint','P_9',0,7),"
        "(4,'Washer','W-1',0,0);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<600) "
        "INSERT INTO stock_log (item_id,change,reason,created_at) SELECT 1 + i%4, "
        "CASE i%3 WHEN 0 THEN -(i%7)-0.25 ELSE i%11+0.5 END, "
        "CASE i%5 WHEN 0 THEN 'Sale' WHEN 1 THEN 'Received (PO 100%)' ELSE 'Stock in' END, "
        "datetime('2025-01-01', '+' || (i/2*26) || ' hours') FROM n;");
  }

  // The same figures by a plain query over every movement.
  json straight(const std::string& where) {
    const std::string from =
        " FROM stock_log s LEFT JOIN inventory i ON i.id=s.item_id WHERE " + where;
    return {
        {"count", std::stoll(db->text("SELECT count(*)" + from))},
        {"units_in", db->real("SELECT total(s.change)" + from + " AND s.change>0")},
        {"units_out", -db->real("SELECT total(s.change)" + from + " AND s.change<0")},
        {"value_in", db->real("SELECT total(s.change*i.unit_cost)" + from + " AND s.change>0")},
        {"value_out", -db->real("SELECT total(s.change*i.unit_cost)" + from + " AND s.change<0")}};
  }
};

struct Filter {
  const char* args;
  const char* where;  // the same filter in plain SQL
};

class JournalFilterTest : public JournalTest, public ::testing::WithParamInterface<Filter> {};

TEST_P(JournalFilterTest, TotalsAndRowsMatchAStraightQuery) {
  const Filter& filter = GetParam();
  json args = json::parse(filter.args);
  args["limit"] = 1000;
  const json page = json::parse(ok("list_movements", args.dump()));
  const json expected = straight(filter.where);
  EXPECT_EQ(page["count"], expected["count"]);
  for (const char* key : {"units_in", "units_out", "value_in", "value_out"}) {
    EXPECT_NEAR(page[key].get<double>(), expected[key].get<double>(), 1e-9) << key;
  }
  // Every row, newest first, and exactly the filtered ones.
  const auto ids =
      db->rows("SELECT s.id FROM stock_log s LEFT JOIN inventory i ON i.id=s.item_id WHERE " +
               std::string(filter.where) + " ORDER BY s.created_at DESC, s.id DESC");
  ASSERT_EQ(page["rows"].size(), ids.size());
  for (std::size_t r = 0; r < ids.size(); ++r) {
    EXPECT_EQ(std::to_string(page["rows"][r]["id"].get<std::int64_t>()), ids[r]) << r;
  }
  // Page after page, the same rows with nothing missed or repeated, and the
  // same count and totals on every page.
  json paged = json::array();
  for (std::size_t offset = 0; offset <= ids.size(); offset += 37) {
    args["offset"] = offset;
    args["limit"] = 37;
    const json next = json::parse(ok("list_movements", args.dump()));
    EXPECT_EQ(next["count"], page["count"]);
    EXPECT_EQ(next["units_out"], page["units_out"]);
    for (const json& row : next["rows"]) paged.push_back(row);
  }
  EXPECT_EQ(paged, page["rows"]);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, JournalFilterTest,
    ::testing::Values(
        Filter{"{}", "1"}, Filter{R"({"direction":"all"})", "1"},
        Filter{R"({"direction":"in"})", "s.change>0"},
        Filter{R"({"direction":"out"})", "s.change<0"}, Filter{R"({"item":3})", "s.item_id=3"},
        // Both ends included, whole days.
        Filter{R"({"from":"2025-03-01","to":"2025-03-31"})",
               "s.created_at>='2025-03-01 00:00:00' AND s.created_at<='2025-03-31 23:59:59'"},
        Filter{R"({"from":"2025-12-25"})", "s.created_at>='2025-12-25'"},
        // A period longer than a month is totalled another way than a short one.
        Filter{R"({"from":"2025-02-10","to":"2025-11-20"})",
               "s.created_at>='2025-02-10' AND s.created_at<'2025-11-21'"},
        Filter{R"({"to":"2025-01-02"})", "s.created_at<'2025-01-03'"},
        // A local day by its UTC bounds (10 March in Berlin), to the second.
        Filter{R"({"from":"2025-03-09 23:00:00","to":"2025-03-10 22:59:59"})",
               "s.created_at>='2025-03-09 23:00:00' AND s.created_at<='2025-03-10 22:59:59'"},
        Filter{R"({"from":"2025-01-01 02:00:00","to":"2025-01-02 04:00:00"})",
               "s.created_at>='2025-01-01 02:00:00' AND s.created_at<='2025-01-02 04:00:00'"},
        // Name, SKU or reason, without regard to case; % and _ are plain characters.
        Filter{R"({"text":"nut"})",
               "(i.name LIKE '%nut%' OR i.sku LIKE '%nut%' OR s.reason LIKE '%nut%')"},
        Filter{R"({"text":"50%"})", "s.item_id=3"}, Filter{R"({"text":"p_9"})", "s.item_id=3"},
        Filter{R"j({"text":"100%)"})j", "s.reason='Received (PO 100%)'"},
        Filter{R"({"text":"sale","direction":"out","from":"2025-06-01","item":2})",
               "s.reason='Sale' AND s.change<0 AND s.created_at>='2025-06-01' AND s.item_id=2"},
        // A text typed in another language, with the program's own reasons it
        // names as stored: either finds the movement; the words alone find nothing.
        Filter{R"j({"text":"Verkauf","reason_words":["Sale","100%)"]})j",
               "(s.reason='Sale' OR s.reason='Received (PO 100%)')"},
        Filter{R"({"text":"nut","reason_words":["Stock in"],"direction":"in"})",
               "(i.name LIKE '%nut%' OR s.reason='Stock in') AND s.change>0"},
        Filter{R"({"reason_words":["Sale"]})", "1"}));

TEST_F(JournalTest, PagesFollowOneAnother) {
  const json first = json::parse(ok("list_movements", R"({"limit":50})"));
  const json second = json::parse(ok("list_movements", R"({"offset":50,"limit":50})"));
  ASSERT_EQ(first["rows"].size(), 50u);
  EXPECT_EQ(first["count"], 600);
  EXPECT_EQ(first["rows"][49]["id"].get<int>() - 1, second["rows"][0]["id"].get<int>());
  EXPECT_EQ(first["rows"][0]["name"].get<std::string>(), "Bolt");
  EXPECT_EQ(first["rows"][0]["sku"].get<std::string>(), "B-1");
}

// The totals over all time are kept beside the movements by triggers in the
// file: they follow movements added, changed and deleted by any writer,
// movements of no item or of an item gone, and a store made before them.
TEST_F(JournalTest, AllTimeTotalsFollowEveryWriteAndAnOlderStore) {
  const auto check = [&](const char* when) {
    for (const Filter& filter :
         {Filter{"{}", "1"}, Filter{R"({"direction":"in"})", "s.change>0"},
          Filter{R"({"direction":"out"})", "s.change<0"}, Filter{R"({"item":2})", "s.item_id=2"},
          Filter{R"({"item":2,"direction":"out"})", "s.item_id=2 AND s.change<0"}}) {
      const json page = json::parse(ok("list_movements", filter.args));
      const json expected = straight(filter.where);
      EXPECT_EQ(page["count"], expected["count"]) << when << " " << filter.args;
      for (const char* key : {"units_in", "units_out", "value_in", "value_out"}) {
        EXPECT_NEAR(page[key].get<double>(), expected[key].get<double>(), 1e-9)
            << when << " " << filter.args << " " << key;
      }
    }
  };
  check("as filled");

  db->exec(
      "INSERT INTO stock_log (item_id,change,reason) VALUES (NULL,5,'no item'),"
      "(NULL,-2,'no item'),(2,NULL,'no change'),(9,3,'item gone'),(2,0,'nothing');"
      "UPDATE stock_log SET change = -change WHERE id % 7 = 0;"
      "UPDATE stock_log SET item_id = 2 WHERE id % 11 = 0;"
      "UPDATE stock_log SET item_id = NULL WHERE id % 13 = 0;"
      "UPDATE stock_log SET item_id = 1 WHERE item_id IS NULL AND id % 3 = 0;");
  ok("delete_item", R"({"id":4})");
  check("after writes");

  db->exec(
      "DROP TRIGGER movement_total_insert; DROP TRIGGER movement_total_delete;"
      "DROP TRIGGER movement_total_update; DROP TABLE movement_total;"
      "INSERT INTO stock_log (item_id,change,reason) VALUES (3,-4,'older'),(3,6,'older');");
  reopen();
  check("in a store made before them");
  db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (2,-1.5,'after')");
  check("kept again");

  // A restore builds them from the movements it copies, and keeps them after.
  const std::string backup = json::parse(ok("create_backup"))["name"];
  db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (1,8,'undone by the restore')");
  ok("restore_backup", json{{"name", backup}}.dump());
  check("after a restore");
  db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (3,-2,'after the restore')");
  check("kept after a restore");
}

// A text is looked for in each distinct reason while they are few, and in
// every movement once they are many: the same movements, count and totals
// either way, with reasons missing, matched by case alone or of no item.
TEST_F(JournalTest, TextFindsTheSameMovementsWithFewOrManyReasons) {
  db->exec(
      "INSERT INTO stock_log (item_id,change,reason,created_at) VALUES "
      "(1,3,NULL,'2025-05-05 10:00:00'),(2,-2,'SALE to a friend','2025-05-06 10:00:00'),"
      "(NULL,4,'sale of no item','2025-05-07 10:00:00'),(3,1.5,'Count 7','2025-05-08 10:00:00')");
  const auto check = [&](const char* when) {
    for (const Filter& filter :
         {Filter{R"({"text":"sale"})",
                 "(i.name LIKE '%sale%' OR i.sku LIKE '%sale%' OR s.reason LIKE '%sale%')"},
          Filter{R"({"text":"count 7","direction":"in"})",
                 "s.reason LIKE '%count 7%' AND s.change>0"},
          Filter{R"({"text":"NUT","from":"2025-02-10","to":"2025-11-20"})",
                 "(i.name LIKE '%nut%' OR i.sku LIKE '%nut%' OR s.reason LIKE '%nut%') AND "
                 "s.created_at>='2025-02-10' AND s.created_at<'2025-11-21'"},
          Filter{R"({"text":"zz"})", "0"},
          Filter{R"({"text":"zz","reason_words":["sale","count 7"]})",
                 "(s.reason LIKE '%sale%' OR s.reason LIKE '%count 7%')"}}) {
      json args = json::parse(filter.args);
      args["limit"] = 5000;
      const json page = json::parse(ok("list_movements", args.dump()));
      const json expected = straight(filter.where);
      EXPECT_EQ(page["count"], expected["count"]) << when << " " << filter.args;
      for (const char* key : {"units_in", "units_out", "value_in", "value_out"}) {
        EXPECT_NEAR(page[key].get<double>(), expected[key].get<double>(), 1e-9)
            << when << " " << filter.args << " " << key;
      }
      const auto ids =
          db->rows("SELECT s.id FROM stock_log s LEFT JOIN inventory i ON i.id=s.item_id WHERE " +
                   std::string(filter.where) + " ORDER BY s.created_at DESC, s.id DESC");
      ASSERT_EQ(page["rows"].size(), ids.size()) << when << " " << filter.args;
      for (std::size_t r = 0; r < ids.size(); ++r) {
        EXPECT_EQ(std::to_string(page["rows"][r]["id"].get<std::int64_t>()), ids[r]) << r;
      }
    }
  };
  check("few reasons");
  db->exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2500) "
      "INSERT INTO stock_log (item_id,change,reason,created_at) SELECT 1 + i%4, i%5-2.5, "
      "'Count ' || i, datetime('2025-04-01', '+' || i || ' minutes') FROM n;");
  check("many reasons");
}

// A reversal or an undo counts against the movement it corrects: a sale and
// its reversal add nothing to either total, on every path the totals take.
TEST_F(JournalTest, CorrectionsNetOutOfTheTotals) {
  const auto adjust = [&](int item, double change, const char* reason) {
    ok("adjust_stock", json{{"id", item}, {"change", change}, {"reason", reason}}.dump());
    return std::stoll(db->text("SELECT max(id) FROM stock_log"));
  };
  const auto sale = adjust(2, -5, "zzsale");
  adjust(2, -3, "zzsale");
  adjust(2, 6, "zzsale return");
  ok("reverse_movement", json{{"id", sale}}.dump());
  const auto delivery = adjust(1, 4, "zzsale delivery");
  ok("undo", json{{"movements", {delivery}}}.dump());

  const json sales = json::parse(ok("list_movements", R"({"text":"zzsale"})"));
  EXPECT_EQ(sales["count"], 6);
  EXPECT_DOUBLE_EQ(sales["units_out"].get<double>(), 3);  // 5 + 3 sold, 5 of them reversed
  EXPECT_DOUBLE_EQ(sales["units_in"].get<double>(), 6);   // the return; the delivery undone
  EXPECT_NEAR(sales["value_out"].get<double>(), 0.3, 1e-9);
  EXPECT_NEAR(sales["value_in"].get<double>(), 0.6, 1e-9);
  const json outs = json::parse(ok("list_movements", R"({"text":"zzsale","direction":"out"})"));
  // The two sales: the undo of the delivery (an out) counts against the
  // ins, and the sale's reversal (an in) is not among the outs.
  EXPECT_DOUBLE_EQ(outs["units_out"].get<double>(), 8);
  EXPECT_DOUBLE_EQ(outs["units_in"].get<double>(), 0);

  // Over all time (kept totals) and over a period (read from the movements)
  // alike: the gross figures less the corrections'.
  for (const char* args : {"{}", R"({"item":2})", R"({"direction":"in"})", R"({"direction":"out"})",
                           R"({"from":"2000-01-01"})"}) {
    json filter = json::parse(args);
    std::string where = "1";
    if (filter.contains("item")) where = "s.item_id=2";
    if (filter.value("direction", "") == "in") where = "s.change>0";
    if (filter.value("direction", "") == "out") where = "s.change<0";
    const json gross = straight(where);
    const double corrected = db->real(
        "SELECT total(abs(s.change)) FROM stock_log s JOIN movement_link l ON l.movement_id=s.id "
        "WHERE " +
        where);
    ASSERT_GT(corrected, 0) << args;
    const json page = json::parse(ok("list_movements", args));
    EXPECT_EQ(page["count"], gross["count"]) << args;
    const std::string direction = filter.value("direction", "");
    EXPECT_NEAR(page["units_in"].get<double>(),
                direction == "out" ? 0 : gross["units_in"].get<double>() - corrected, 1e-9)
        << args;
    EXPECT_NEAR(page["units_out"].get<double>(),
                direction == "in" ? 0 : gross["units_out"].get<double>() - corrected, 1e-9)
        << args;
  }
}

TEST_F(JournalTest, RefusesBadFilters) {
  for (const char* bad :
       {"1.2.2025", "2025-03-10 25:00", "2025-03-10T10:00:00", "2025-03-10 1:00:00"}) {
    EXPECT_EQ(error("list_movements", json{{"from", bad}}.dump()),
              std::string(bad) + " is not a day: a date is written YYYY-MM-DD")
        << bad;
  }
  for (const char* date : {"1.2.2025", "2026-13-45", "2026-02-29", "2025-04-31", "2025-00-10",
                           "2025-01-00", "0000-01-01", "2025-1-01", "2025-01-01 "}) {
    const std::string expected = std::string(date) + " is not a day: a date is written YYYY-MM-DD";
    EXPECT_EQ(error("list_movements", json{{"from", date}}.dump()), expected);
    EXPECT_EQ(error("list_movements", json{{"to", date}}.dump()), expected);
    desktop.save_path = (dir / "out.csv").string();
    EXPECT_EQ(error("export_movements_csv", json{{"from", date}}.dump()), expected);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
  }
  // Days that are: accepted.
  for (const char* date : {"2024-02-29", "2000-02-29", "2025-12-31", "2025-04-30"}) {
    ok("list_movements", json{{"from", date}, {"to", date}}.dump());
  }
  EXPECT_EQ(error("list_movements", R"({"direction":"sideways"})"),
            "The direction is in, out or all");
  EXPECT_EQ(error("list_movements", R"({"text":"x","reason_words":"Sale"})")
                .rfind("invalid args `reason_words` for command `list_movements`: ", 0),
            0u);
  EXPECT_EQ(
      error("list_movements",
            json{{"text", "x"}, {"reason_words", std::vector<std::string>(21, "Sale")}}.dump()),
      "invalid args `reason_words` for command `list_movements`: expected at most 20 texts");
}

TEST_F(JournalTest, ExportWritesTheFilteredJournal) {
  desktop.save_path = (dir / "out.csv").string();
  db->exec("UPDATE stock_log SET reason='Said \"hi\", twice' WHERE id=598");
  EXPECT_EQ(ok("export_movements_csv", R"({"text":"SAID","direction":"in"})"),
            json(*desktop.save_path).dump());
  EXPECT_EQ(desktop.offered_names.back(), "movements.csv");
  std::ifstream in(*desktop.save_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Date,Item,SKU,Change,Reason\r\n" +
                            db->text("SELECT created_at FROM stock_log WHERE id=598") +
                            ",Blue 50% paint,P_9,4.5,\"Said \"\"hi\"\", twice\"\r\n");

  // Cancelled: null, nothing written.
  desktop.save_path.reset();
  EXPECT_EQ(ok("export_movements_csv", "{}"), "null");
}

}  // namespace
}  // namespace corvantis::testing
