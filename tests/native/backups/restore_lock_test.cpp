// A restore while another process writes to the same store: every write the
// other process was answered ok for is kept, either in the "before restore"
// backup (it came first) or in the restored store (it came after).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "support/invoke_tool.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Items and movements enough for the copies of a restore to take a while.
void fill(RawDb& db, int items, int movements) {
  db.exec("BEGIN");
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
          std::to_string(items) +
          ") INSERT INTO inventory (name,sku,quantity,notes) "
          "SELECT 'Item '||i, 'S'||i, i, hex(randomblob(60)) FROM n");
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
          std::to_string(movements) +
          ") INSERT INTO stock_log (item_id,change,reason) SELECT 1+i%" + std::to_string(items) +
          ", 1, 'Movement '||i FROM n");
  db.exec("COMMIT");
}

std::set<std::string> names_in(const fs::path& file) {
  RawDb db(file);
  const auto rows = db.rows("SELECT name FROM inventory WHERE name LIKE 'Written %'");
  return {rows.begin(), rows.end()};
}

TEST_F(StoreTest, WritesOfAnotherProcessDuringARestoreAreInTheSafetyCopyOrTheStore) {
  fill(*db, 20000, 300000);
  ok("create_backup");
  const std::string backup = json::parse(ok("list_backups"))[0]["name"];

  for (int round = 0; round < 3; ++round) {
    // Another process saves new items one by one, spread over the restore.
    constexpr int kWrites = 120;
    InvokeTool writer(data_dir(), [](int fd) {
      for (int i = 0; i < kWrites; ++i) {
        write_all(fd, json{{"command", "save_item"},
                           {"args", {{"item", {{"name", "Written " + std::to_string(i)}}}}}}
                              .dump() +
                          "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ok("restore_backup", json{{"name", backup}}.dump());
    const ToolRun run = writer.finish();
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), static_cast<std::size_t>(kWrites));

    std::set<std::string> kept = names_in(db_file());
    for (const auto& entry : fs::directory_iterator(data_dir() / "backups")) {
      if (entry.path().filename().string().find("before-restore") != std::string::npos) {
        const auto before = names_in(entry.path());
        kept.insert(before.begin(), before.end());
        fs::remove(entry.path());
      }
    }
    int answered_ok = 0;
    for (int i = 0; i < kWrites; ++i) {
      const json answer = json::parse(run.lines[static_cast<std::size_t>(i)]);
      if (!answer.contains("ok")) continue;  // told the store was busy: not a lost write
      ++answered_ok;
      EXPECT_TRUE(kept.contains("Written " + std::to_string(i)))
          << "round " << round << ": write " << i << " was answered ok and is lost";
    }
    EXPECT_GT(answered_ok, 0) << "the other process wrote nothing";
    // The next round starts from the restored store.
    db->exec("DELETE FROM inventory WHERE name LIKE 'Written %'");
  }
}

}  // namespace
}  // namespace corvantis::testing
