#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store/store.hpp"
#include "support/command_child.hpp"
#include "support/raw_db.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using ::testing::IsEmpty;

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

constexpr const char* kApplyArgs = R"({"reference":"Night count"})";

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
    before = state_of(db);
  }

  std::filesystem::path template_dir() const { return dir / "template"; }

  TempDir dir;
  std::string before;
};

// SIGKILL at points spread over the time an apply takes, from just after it
// begins to past its end: every round leaves either the whole count booked
// with an empty draft, or nothing booked with the draft exactly as it was.
TEST_F(CountCrashTest, KillDuringApplyLeavesAllOrNothing) {
  const KillRounds result = kill_during(dir / "rounds", template_dir() / "inventory.db",
                                        "apply_count", kApplyArgs, kRounds, state_of);
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.whole_answer, R"({"changed":2000,"unchanged":1000,"skipped":2})");
  ASSERT_EQ(result.before, before);
  ASSERT_NE(result.after, before);
  EXPECT_THAT(result.unsound, IsEmpty());
  EXPECT_THAT(result.partial, IsEmpty()) << "a partial apply";
  std::cout << "kill during apply: " << result.nothing << " rounds left nothing booked, "
            << result.all << " everything; " << result.killed_before_answer
            << " killed before the apply answered\n";
  EXPECT_EQ(result.nothing + result.all, kRounds);
  EXPECT_GT(result.killed_before_answer, 0) << "no kill landed inside an apply";
}

}  // namespace
}  // namespace corvantis::testing
