// The money reports over a half year of trading booked day by day: each
// booking and each report runs corvantis-invoke under faketime, in a time
// zone five hours behind UTC, so local days and the store's UTC times part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_range.hpp"
#include "support/invoke_tool.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;

// Every report is asked on this local day.
constexpr const char* kToday = "2026-06-15 12:00:00";

std::vector<std::string> faked_environment() {
  // libfaketime is preloaded before the sanitizers' runtime in their build.
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {"TZ=XYZ+5", std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
                          "verify_asan_link_order=0"};
}

// The tool's answers to lines run at a moment of local time.
std::vector<json> run_at(const std::filesystem::path& data, const std::string& moment,
                         const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  ToolOptions options;
  // A stopped clock: under load a booking may start more than a second after
  // the tool did, and its time must still be the moment named.
  options.wrapper = {"/usr/bin/faketime", "-f", moment};
  options.environment = faked_environment();
  const ToolRun run = run_invoke_tool(data, input, options);
  std::vector<json> answers;
  for (const std::string& line : run.lines) answers.push_back(json::parse(line));
  EXPECT_EQ(answers.size(), lines.size()) << run.errors;
  return answers;
}

std::string cmd(const char* command, const json& args) {
  return json{{"command", command}, {"args", args}}.dump();
}

std::string adjust(int id, double change, std::optional<double> price = std::nullopt) {
  json args{{"id", id}, {"change", change}, {"reason", price ? "Sale" : "Stock out"}};
  if (price) args["price"] = *price;
  return cmd("adjust_stock", args);
}

std::string receive(int id, double qty, double cost) {
  return cmd(
      "receive_stock",
      {{"reference", ""}, {"lines", json::array({{{"id", id}, {"qty", qty}, {"cost", cost}}})}});
}

std::string item(const char* name, const char* sku, double cost, double price, double quantity) {
  return cmd("save_item", {{"item",
                            {{"name", name},
                             {"sku", sku},
                             {"category", "Hardware"},
                             {"unit_cost", cost},
                             {"unit_price", price},
                             {"quantity", quantity}}}});
}

std::string number(const json& value) {
  std::ostringstream out;
  out << value.get<double>();
  return out.str();
}

// An answer in a line a person can check by hand.
std::string summary(const std::string& command, const json& answer) {
  if (answer.contains("error")) return "error: " + answer["error"].get<std::string>();
  const json& ok = answer["ok"];
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (command == "stock_at") {
    for (const json& r : ok["rows"]) {
      add(r["name"].get<std::string>() + " " + number(r["quantity"]) + "@" +
          number(r["unit_cost"]) + "=" + number(r["value"]));
    }
    return text + " | " + number(ok["total_value"]);
  }
  if (command == "sales_report") {
    const auto line = [](const json& r) {
      return number(r["units"]) + " r" + number(r["revenue"]) + " c" + number(r["cost"]) + " m" +
             number(r["margin"]);
    };
    for (const json& r : ok["rows"]) add(r["name"].get<std::string>() + " " + line(r));
    return text + " | " + line(ok["totals"]);
  }
  if (command == "slow_movers") {
    for (const json& r : ok) {
      add(r["name"].get<std::string>() + " " + number(r["quantity"]) + " " + number(r["value"]) +
          " " + (r["last_sale"].is_null() ? "never" : r["last_sale"].get<std::string>()));
    }
    return text;
  }
  for (const json& b : ok["buckets"]) {
    add(number(b["from_days"]) + "-" + (b["to_days"].is_null() ? "" : number(b["to_days"])) + " " +
        number(b["quantity"]) + " " + number(b["value"]));
  }
  return text + " | " + number(ok["total_value"]);
}

// Bolt (1), Nut (2), Cog (3), Gear (4), Washer (5) made on 5 January; the
// movement ids are noted where a correction names one.
class ReportCasesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = std::make_unique<TempDir>();
    const std::vector<std::pair<const char*, std::vector<std::string>>> history = {
        {"2026-01-05 10:00:00",
         {item("Bolt", "B-1", 2, 5, 0), item("Nut", "N-1", 1, 2, 0), item("Cog", "C-1", 1.5, 3, 0),
          item("Gear", "G-1", 10, 20, 0), item("Washer", "W-1", 1, 2, 2), receive(1, 10, 2),
          receive(2, 4, 1), receive(3, 3, 1.5)}},
        // 22:00 local is already 1 February in UTC.
        {"2026-01-31 22:00:00", {adjust(1, -3, 5)}},                      // #4
        {"2026-02-10 09:00:00", {receive(1, 7, 4)}},                      // #5: Bolt now 14 @ 3
        {"2026-02-11 09:00:00", {adjust(1, -2, 1)}},                      // #6: below cost
        {"2026-02-12 09:00:00", {adjust(1, -1, 5)}},                      // #7
        {"2026-02-13 09:00:00", {cmd("reverse_movement", {{"id", 7}})}},  // #8
        {"2026-02-14 09:00:00", {adjust(1, -1, 5), cmd("undo", {{"movements", {9}}})}},
        {"2026-02-15 09:00:00", {receive(4, 1, 10)}},  // Gear 120 days before today
        {"2026-03-01 09:00:00", {adjust(2, -4, 2)}},   // Nut sold out
        {"2026-03-16 09:00:00", {receive(4, 1, 10)}},  // 91 days
        {"2026-03-17 09:00:00", {receive(4, 1, 10)}},  // 90 days
        {"2026-05-15 09:00:00", {receive(4, 1, 10)}},  // 31 days
        {"2026-05-16 09:00:00", {receive(4, 1, 10), adjust(3, -1, 3)}},  // 30 days
        {kToday, {receive(4, 1, 10), adjust(4, -1, 20)}},
    };
    for (const auto& [moment, lines] : history) {
      for (const json& answer : run_at(data(), moment, lines)) {
        if (!answer.contains("ok")) booking_errors += std::string(moment) + ": " + answer.dump();
      }
    }
  }
  static void TearDownTestSuite() { home.reset(); }
  void SetUp() override { ASSERT_EQ(booking_errors, ""); }

  static std::filesystem::path data() { return *home / "data"; }
  static json today(const std::string& command, const json& args = json::object()) {
    return run_at(data(), kToday, {cmd(command.c_str(), args)}).at(0);
  }

  static inline std::unique_ptr<TempDir> home;
  static inline std::string booking_errors;
};

struct Case {
  const char* what;
  const char* command;
  const char* args;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class ReportCaseTest : public ReportCasesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ReportCaseTest, AnswersAsWorkedOutByHand) {
  const Case& c = GetParam();
  EXPECT_EQ(summary(c.command, today(c.command, json::parse(c.args))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCaseTest,
    ::testing::Values(
        Case{"nothing before the items were made", "stock_at", R"({"date":"2026-01-04"})", " | 0"},
        Case{"the stock at the end of a day", "stock_at", R"({"date":"2026-01-30"})",
             "Bolt 10@2=20; Cog 3@1.5=4.5; Nut 4@1=4; Washer 2@1=2 | 30.5"},
        Case{"a day's own movements included, on the local day", "stock_at",
             R"({"date":"2026-01-31"})",
             "Bolt 7@2=14; Cog 3@1.5=4.5; Nut 4@1=4; Washer 2@1=2 | 24.5"},
        Case{"the cost then, not the average a later delivery made", "stock_at",
             R"({"date":"2026-02-09"})",
             "Bolt 7@2=14; Cog 3@1.5=4.5; Nut 4@1=4; Washer 2@1=2 | 24.5"},
        Case{"an item at zero today listed where it was in stock", "stock_at",
             R"({"date":"2026-02-28"})",
             "Bolt 12@3=36; Cog 3@1.5=4.5; Gear 1@10=10; Nut 4@1=4; Washer 2@1=2 | 56.5"},
        Case{"today", "stock_at", R"({"date":"2026-06-15"})",
             "Bolt 12@3=36; Cog 2@1.5=3; Gear 5@10=50; Washer 2@1=2 | 91"},
        Case{"a sale late on the month's last local day is that month's", "sales_report",
             R"({"from":"2026-01-01","to":"2026-01-31"})", "Bolt 3 r15 c6 m9 | 3 r15 c6 m9"},
        Case{"a reversed and an undone sale out, a sale below cost at a loss", "sales_report",
             R"({"from":"2026-02-01","to":"2026-02-28"})", "Bolt 2 r2 c6 m-4 | 2 r2 c6 m-4"},
        Case{"a sale reversed on a later day counts on its own day", "sales_report",
             R"({"from":"2026-02-12","to":"2026-02-12"})", "Bolt 1 r5 c3 m2 | 1 r5 c3 m2"},
        Case{"and is taken back on the reversal's", "sales_report",
             R"({"from":"2026-02-13","to":"2026-02-13"})", "Bolt -1 r-5 c-3 m-2 | -1 r-5 c-3 m-2"},
        Case{"the half year by item", "sales_report", R"({"from":"2026-01-01","to":"2026-06-15"})",
             "Bolt 5 r17 c12 m5; Cog 1 r3 c1.5 m1.5; Gear 1 r20 c10 m10; Nut 4 r8 c4 m4 | "
             "11 r48 c27.5 m20.5"},
        Case{"no sales in a period", "sales_report", R"({"from":"2026-04-01","to":"2026-04-30"})",
             " | 0 r0 c0 m0"},
        Case{"a last sale 30 days ago is slow over 30 days; never sold says never", "slow_movers",
             R"({"days":30})",
             "Bolt 12 36 2026-02-11 14:00:00; Cog 2 3 2026-05-16 14:00:00; Washer 2 2 never"},
        Case{"but not over 31", "slow_movers", R"({"days":31})",
             "Bolt 12 36 2026-02-11 14:00:00; Washer 2 2 never"},
        Case{"the last sale is one neither reversed nor undone", "slow_movers", R"({"days":124})",
             "Bolt 12 36 2026-02-11 14:00:00; Washer 2 2 never"},
        Case{"the bucket boundaries at 30, 31, 90 and 91 days", "stock_ageing", "{}",
             "0-30 2 20; 31-60 1 10; 61-90 1 10; 91- 17 51 | 91"},
        Case{"a day that is none", "stock_at", R"({"date":"2026-02-30"})",
             "error: 2026-02-30 is not a day: a date is written YYYY-MM-DD"},
        Case{"a period's end that is none", "sales_report", R"({"from":"2026-02-01","to":"28.2."})",
             "error: 28.2. is not a day: a date is written YYYY-MM-DD"},
        Case{"no days", "slow_movers", R"({"days":0})",
             "error: days must be a whole number of at least 1"}));

TEST_F(ReportCasesTest, TodaysStockIsTheStockValueReportItemByItem) {
  const json items = today("list_items").at("ok");
  const json at = today("stock_at", {{"date", "2026-06-15"}}).at("ok");
  json expected = json::array();
  double total = 0;
  for (const json& it : items) {
    const double quantity = it["quantity"], cost = it["unit_cost"];
    if (quantity == 0) continue;
    expected.push_back({{"id", it["id"]},
                        {"name", it["name"]},
                        {"sku", it["sku"]},
                        {"category", it["category"]},
                        {"quantity", quantity},
                        {"unit_cost", cost},
                        {"value", stock_value(quantity, cost)}});
    total += quantity * cost;
  }
  EXPECT_EQ(at["rows"], expected);
  EXPECT_EQ(at["total_value"], std::round(total * 100) / 100);
}

// The month ends of a chart in one call: each day's total as stock_at
// answers it and as worked out by hand above, in the order asked, a day
// asked twice answered twice.
TEST_F(ReportCasesTest, StockValuesAreEachDaysStockAtTotal) {
  const std::vector<std::pair<std::string, double>> by_hand = {
      {"2026-06-15", 91},   {"2026-01-04", 0},    {"2026-01-31", 24.5}, {"2026-02-09", 24.5},
      {"2026-01-30", 30.5}, {"2026-02-28", 56.5}, {"2026-02-28", 56.5}, {"2026-12-31", 91}};
  json dates = json::array();
  for (const auto& [date, value] : by_hand) dates.push_back(date);
  const json values = today("stock_values", {{"dates", dates}});
  ASSERT_TRUE(values.contains("ok")) << values.dump();
  ASSERT_EQ(values["ok"].size(), by_hand.size());
  for (std::size_t k = 0; k < by_hand.size(); ++k) {
    const auto& [date, value] = by_hand[k];
    SCOPED_TRACE(date);
    EXPECT_EQ(values["ok"][k]["date"], date);
    EXPECT_EQ(values["ok"][k]["total_value"], value);
    EXPECT_EQ(values["ok"][k]["total_value"],
              today("stock_at", {{"date", date}})["ok"]["total_value"]);
  }
}

TEST_F(ReportCasesTest, StockValuesRefuseWhatIsNoListOfDays) {
  const std::string invalid = "invalid args `dates` for command `stock_values`: ";
  EXPECT_EQ(today("stock_values", {{"dates", {"2026-01-31", "2026-02-30"}}}),
            json({{"error", "2026-02-30 is not a day: a date is written YYYY-MM-DD"}}));
  EXPECT_EQ(today("stock_values", {{"dates", "2026-01-31"}})["error"].get<std::string>().substr(
                0, invalid.size()),
            invalid);
  EXPECT_EQ(
      today("stock_values", {{"dates", {"2026-01-31", 7}}})["error"].get<std::string>().substr(
          0, invalid.size()),
      invalid);
  EXPECT_EQ(today("stock_values", {{"dates", std::vector<std::string>(1001, "2026-01-31")}}),
            json({{"error", "dates must be a list of at most 1000 days"}}));
  EXPECT_EQ(today("stock_values", {{"dates", json::array()}}), json({{"ok", json::array()}}));
}

TEST_F(ReportCasesTest, AgeingBucketsAddUpToTheStockValue) {
  const json ageing = today("stock_ageing").at("ok");
  double quantity = 0, value = 0;
  for (const json& bucket : ageing["buckets"]) {
    quantity += bucket["quantity"].get<double>();
    value += bucket["value"].get<double>();
  }
  EXPECT_EQ(quantity, 12 + 2 + 5 + 2);
  EXPECT_EQ(value, ageing["total_value"].get<double>());
  EXPECT_EQ(ageing["total_value"],
            today("stock_at", {{"date", "2026-06-15"}})["ok"]["total_value"]);
}

}  // namespace
}  // namespace corvantis::testing
