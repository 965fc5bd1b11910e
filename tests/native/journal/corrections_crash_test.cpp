#include <gtest/gtest.h>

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

// Quantities, unit costs, movements and their links, without times.
std::string state_of(RawDb& db) {
  std::string state;
  for (const char* query : {"SELECT group_concat(id||'='||quantity||'@'||unit_cost, ' ') "
                            "FROM (SELECT * FROM inventory ORDER BY id)",
                            "SELECT group_concat(item_id||':'||change||':'||reason, ' ') "
                            "FROM (SELECT * FROM stock_log ORDER BY id)",
                            "SELECT group_concat(movement_id||'>'||reverses, ' ') "
                            "FROM (SELECT * FROM movement_link ORDER BY movement_id)"}) {
    state += db.text(query) + "\n";
  }
  return state;
}

// SIGKILL at points spread over an undo of a 3000-line delivery: every round
// leaves the delivery whole or every item back with all opposites booked.
TEST(CorrectionsCrashTest, KillDuringUndoLeavesAllOrNothing) {
  TempDir dir;
  const auto template_dir = dir / "template";
  std::string args;
  {
    auto store = open_store(template_dir);
    ASSERT_TRUE(store) << store.error();
    RawDb db(template_dir / "inventory.db");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
            std::to_string(kItems) +
            ") INSERT INTO inventory (name,sku,quantity,unit_cost) "
            "SELECT 'Item '||i,'SKU-'||i,i*0.25+3,i%7+0.5 FROM n;");
    std::string lines = R"({"reference":"PO 1","lines":[)";
    for (int i = 1; i <= kItems; ++i) {
      lines += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"qty":)" +
               std::to_string(i % 5 + 1) + R"(,"cost":)" + std::to_string(i % 3 + 1) + "}";
    }
    ScriptedDesktop desktop;
    ASSERT_TRUE(invoke(**store, desktop, "receive_stock", lines + "]}").ok);
    const Reply ids = invoke(**store, desktop, "last_movements", "");
    ASSERT_TRUE(ids.ok);
    args = R"({"movements":)" + ids.text + "}";
  }
  kill_during({.template_dir = template_dir,
               .work_dir = dir.path(),
               .command = "undo",
               .args = args,
               .answer = std::to_string(kItems),
               .state_of = state_of,
               .rounds = kRounds});
}

}  // namespace
}  // namespace corvantis::testing
