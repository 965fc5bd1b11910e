#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/kill_rounds.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

constexpr int kItems = 3000;
constexpr int kRounds = 20;

// Quantities, unit costs, movements, the order's receipts, their costs and its state.
std::string state_of(RawDb& db) {
  std::string state;
  for (const char* query : {"SELECT group_concat(id||'='||quantity||'@'||unit_cost, ' ') "
                            "FROM (SELECT * FROM inventory ORDER BY id)",
                            "SELECT group_concat(item_id||':'||change||':'||reason, ' ') "
                            "FROM (SELECT * FROM stock_log ORDER BY id)",
                            "SELECT group_concat(movement_id||'>'||item_id||':'||quantity, ' ') "
                            "FROM (SELECT * FROM purchase_order_receipt ORDER BY movement_id)",
                            "SELECT group_concat(movement_id||'@'||unit_cost, ' ') "
                            "FROM (SELECT * FROM purchase_order_receipt_cost ORDER BY movement_id)",
                            "SELECT group_concat(id||':'||state, ' ') FROM purchase_order"}) {
    state += db.text(query) + "\n";
  }
  return state;
}

// SIGKILL at points spread over the receipt of a 3000-line order: every
// round leaves the order as it was or wholly received, stock and all.
TEST(OrdersCrashTest, KillDuringAReceiptLeavesAllOrNothing) {
  TempDir dir;
  const auto template_dir = dir / "template";
  std::string args = R"({"id":1,"reference":"INV 1","lines":[)";
  {
    auto store = open_store(template_dir);
    ASSERT_TRUE(store) << store.error();
    RawDb db(template_dir / "inventory.db");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
            std::to_string(kItems) +
            ") INSERT INTO inventory (name,sku,quantity,unit_cost) "
            "SELECT 'Item '||i,'SKU-'||i,i*0.25+3,i%7+0.5 FROM n;");
    std::string order = R"({"order":{"supplier":"Acme","lines":[)";
    for (int i = 1; i <= kItems; ++i) {
      const std::string id = std::to_string(i);
      order += (i > 1 ? "," : "") + std::string(R"({"id":)") + id + R"(,"quantity":)" +
               std::to_string(i % 5 + 1) + R"(,"unit_cost":)" + std::to_string(i % 3 + 1) + "}";
      args += (i > 1 ? "," : "") + std::string(R"({"id":)") + id + R"(,"qty":)" +
              std::to_string(i % 5 + 1) + R"(,"cost":)" + std::to_string(i % 3 + 1) + "}";
    }
    args += "]}";
    ScriptedDesktop desktop;
    const Reply saved = invoke(**store, desktop, "save_order", order + "]}}");
    ASSERT_TRUE(saved.ok) << saved.text;
    ASSERT_TRUE(invoke(**store, desktop, "mark_order_sent", R"({"id":1})").ok);
  }
  kill_during({.template_dir = template_dir,
               .work_dir = dir.path(),
               .command = "receive_order",
               .args = args,
               .answer = std::to_string(kItems),
               .state_of = state_of,
               .rounds = kRounds});
}

}  // namespace
}  // namespace corvantis::testing
