#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/command_child.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using Clock = std::chrono::steady_clock;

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
  std::string before;
  {
    RawDb db(template_dir / "inventory.db");
    before = state_of(db);
  }
  const auto round_dir = [&](int round) {
    const auto data_dir = dir / ("round-" + std::to_string(round));
    std::filesystem::create_directories(data_dir);
    std::filesystem::copy_file(template_dir / "inventory.db", data_dir / "inventory.db");
    return data_dir;
  };

  const auto whole_dir = round_dir(-1);
  CommandChild whole = start_command(whole_dir, "undo", args);
  ASSERT_GT(whole.pid, 0) << std::strerror(errno);
  std::string said;
  ASSERT_TRUE(wait_for_start(whole.from_child, said)) << said << read_to_end(whole.from_child);
  const auto started = Clock::now();
  said = read_to_end(whole.from_child);
  const auto undo_time = Clock::now() - started;
  ::close(whole.from_child);
  int status = 0;
  ::waitpid(whole.pid, &status, 0);
  ASSERT_EQ(said, "e" + std::to_string(kItems));
  std::string after;
  {
    RawDb db(whole_dir / "inventory.db");
    after = state_of(db);
  }
  ASSERT_NE(after, before);

  int nothing = 0;
  int all = 0;
  int killed_before_answer = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto data_dir = round_dir(round);
    CommandChild child = start_command(data_dir, "undo", args);
    ASSERT_GT(child.pid, 0) << std::strerror(errno);
    ASSERT_TRUE(wait_for_start(child.from_child, said)) << said << read_to_end(child.from_child);
    std::this_thread::sleep_for(undo_time * round * 6 / 5 / kRounds);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
    said = read_to_end(child.from_child);
    ::close(child.from_child);
    if (said.empty()) ++killed_before_answer;

    RawDb db(data_dir / "inventory.db");
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << "round " << round;
    const std::string state = state_of(db);
    if (state == before) {
      ++nothing;
    } else if (state == after) {
      ++all;
    } else {
      ADD_FAILURE() << "round " << round << " left a partial undo:\n" << state.substr(0, 2000);
    }
  }
  std::cout << "kill during undo: " << nothing << " rounds left nothing undone, " << all
            << " everything; " << killed_before_answer << " killed before the undo answered\n";
  EXPECT_EQ(nothing + all, kRounds);
  EXPECT_GT(killed_before_answer, 0) << "no kill landed inside an undo";
}

}  // namespace
}  // namespace corvantis::testing
