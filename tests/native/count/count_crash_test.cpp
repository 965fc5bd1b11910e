#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store.hpp"
#include "support/kill_rounds.hpp"
#include "support/raw_db.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

constexpr int kItems = 3000;
constexpr int kRounds = 20;

// What an apply leaves, without the times it stamps: quantities, movements
// and the draft.
std::string state_of(RawDb& db) {
  std::string state;
  for (const char* query :
       {"SELECT group_concat(id||'='||quantity, ' ') FROM (SELECT * FROM inventory ORDER BY id)",
        "SELECT count(*) FROM stock_log",
        "SELECT group_concat(item_id||':'||change||':'||reason, ' ') "
        "FROM (SELECT * FROM stock_log ORDER BY id)",
        "SELECT count(*)||' '||ifnull(max(started),'-') FROM count_draft",
        "SELECT group_concat(seq||':'||item_id||'='||counted, ' ') "
        "FROM (SELECT * FROM count_draft_line ORDER BY seq)"}) {
    state += db.text(query) + "\n";
  }
  return state;
}

class CountCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto store = open_store(template_dir());
      ASSERT_TRUE(store) << store.error();
    }
    RawDb db(template_dir() / "inventory.db");
    // Quantities with fractions and a draft whose differences are -1, 0
    // and +0.5 in turn, plus lines of items deleted since they were counted.
    db.exec(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
        std::to_string(kItems) +
        ") INSERT INTO inventory (name,sku,quantity) SELECT 'Item '||i,'SKU-'||i,i*0.25+3 FROM n;"
        "INSERT INTO count_draft (id,started) VALUES (1,'2024-05-01 08:00:00');"
        "INSERT INTO count_draft_line (item_id,counted) SELECT id, "
        "CASE id%3 WHEN 0 THEN quantity-1 WHEN 1 THEN quantity ELSE quantity+0.5 END "
        "FROM inventory ORDER BY random();"
        "INSERT INTO count_draft_line (item_id,counted) VALUES (900001,1),(900002,0);"
        "COMMIT;");
  }

  std::filesystem::path template_dir() const { return dir / "template"; }

  TempDir dir;
};

// SIGKILL at points spread over the time an apply takes, from just after it
// begins to past its end: every round leaves either the whole count booked
// with an empty draft, or nothing booked with the draft exactly as it was.
TEST_F(CountCrashTest, KillDuringApplyLeavesAllOrNothing) {
  kill_during({.template_dir = template_dir(),
               .work_dir = dir.path(),
               .command = "apply_count",
               .args = R"({"reference":"Night count"})",
               // The totals, then the 2,000 booked lines.
               .answer = R"({"changed":2000,"unchanged":1000,"skipped":2,"lines":[{)",
               .state_of = state_of,
               .rounds = kRounds});
}

}  // namespace
}  // namespace corvantis::testing
