#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/command_child.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using ::testing::IsEmpty;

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
  const KillRounds result =
      kill_during(dir / "rounds", template_dir / "inventory.db", "undo", args, kRounds, state_of);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.whole_answer, std::to_string(kItems));
  ASSERT_NE(result.after, result.before);
  EXPECT_THAT(result.unsound, IsEmpty());
  EXPECT_THAT(result.partial, IsEmpty()) << "a partial undo";
  std::cout << "kill during undo: " << result.nothing << " rounds left nothing undone, "
            << result.all << " everything; " << result.killed_before_answer
            << " killed before the undo answered\n";
  EXPECT_EQ(result.nothing + result.all, kRounds);
  EXPECT_GT(result.killed_before_answer, 0) << "no kill landed inside an undo";
}

}  // namespace
}  // namespace corvantis::testing
