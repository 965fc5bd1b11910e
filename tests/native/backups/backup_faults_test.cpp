// Backups and restores meeting real faults: a full disk, a read-only
// folder, and the process killed in the middle of a restore.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "backups/backups.hpp"
#include "commands/invoke.hpp"
#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/scripted_desktop.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::IsEmpty;

void fill(RawDb& db, int items, int movements, const std::string& tag) {
  db.exec("BEGIN");
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
          std::to_string(items) +
          ") INSERT INTO inventory (name,sku,quantity,notes) "
          "SELECT '" +
          tag + "-'||i, 'S'||i, i, hex(randomblob(60)) FROM n");
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
          std::to_string(movements) +
          ") INSERT INTO stock_log (item_id,change,reason) SELECT 1+i%" + std::to_string(items) +
          ", 1, '" + tag + " '||i FROM n");
  db.exec("COMMIT");
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A store opened the program's way in data_dir, with calls through invoke.
struct Program {
  explicit Program(const fs::path& data_dir) {
    auto opened = open_store(data_dir);
    if (!opened) throw std::runtime_error(opened.error());
    store = std::move(*opened);
  }
  Reply call(std::string_view command, const json& args = json::object()) {
    return invoke(*store, desktop, command, args.dump());
  }
  std::unique_ptr<Store> store;
  ScriptedDesktop desktop;
};

TEST(BackupFaults, FullDiskFailsTheBackupLeavesNoPartAndKeepsTheStore) {
  TempDir dir;
  const fs::path data = dir / "data";
  Tmpfs disk(data, 1280 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  Program program(data);
  {
    RawDb db(data / "inventory.db");
    fill(db, 2500, 3000, "kept");
  }
  RawDb db(data / "inventory.db");
  const std::string before = db.snapshot();
  ASSERT_GT(fs::file_size(data / "inventory.db"), 640u * 1024) << "a second copy must not fit";

  const Reply reply = program.call("create_backup");

  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Backup failed: database or disk is full");
  EXPECT_THAT(files_in(data / "backups"), IsEmpty());
  EXPECT_EQ(db.snapshot(), before);
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
  // The store goes on working in the room that is left.
  EXPECT_TRUE(program.call("adjust_stock", {{"id", 1}, {"change", 1}, {"reason", ""}}).ok);
}

TEST(BackupFaults, FullDiskAtTheChosenPlaceKeepsTheFileThatWasThere) {
  TempDir dir;
  const fs::path data = dir / "data";
  Program program(data);
  {
    RawDb db(data / "inventory.db");
    fill(db, 2500, 3000, "kept");
  }
  Tmpfs stick(dir / "stick", 512 * 1024);
  if (!stick.mounted()) GTEST_SKIP() << stick.why_not();
  const fs::path target = dir / "stick" / "shop.db";
  write_file(target, "the copy from last week");
  program.desktop.save_path = target.string();

  const Reply reply = program.call("save_backup_copy");

  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Backup failed: database or disk is full");
  EXPECT_EQ(files_in(dir / "stick"), std::vector<std::string>{"shop.db"});
  EXPECT_EQ(read_file(target), "the copy from last week");
}

TEST(BackupFaults, FullDiskDuringARestoreLeavesTheStoreAsItWas) {
  TempDir dir;
  const fs::path data = dir / "data";
  // A large backup made elsewhere, restored into a store on a small disk.
  const fs::path large = dir / "large";
  {
    Program maker(large);
    RawDb db(large / "inventory.db");
    fill(db, 6000, 8000, "large");
  }
  Program maker(large);
  const Reply made = maker.call("create_backup");
  ASSERT_TRUE(made.ok) << made.text;
  const fs::path backup = large / "backups" / json::parse(made.text)["name"].get<std::string>();
  ASSERT_GT(fs::file_size(backup), 1024u * 1024);

  Tmpfs disk(data, 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  Program program(data);
  {
    RawDb db(data / "inventory.db");
    fill(db, 50, 50, "small");
  }
  RawDb db(data / "inventory.db");
  const std::string before = db.snapshot();
  program.desktop.open_path = backup.string();

  const Reply reply = program.call("restore_backup_file");

  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was restored: database or disk is full");
  EXPECT_EQ(db.snapshot(), before);
  // And so it is at the next start.
  program.store.reset();
  Program again(data);
  EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.snapshot(), before);
}

TEST(BackupFaults, ReadOnlyBackupFolderFailsBackupAndRestoreClearly) {
  TempDir dir;
  const fs::path data = dir / "data";
  Tmpfs folder(data / "backups", 4 * 1024 * 1024);
  if (!folder.mounted()) GTEST_SKIP() << folder.why_not();
  Program program(data);
  ASSERT_TRUE(program.call("save_item", {{"item", {{"name", "Bolt"}}}}).ok);
  const Reply made = program.call("create_backup");
  ASSERT_TRUE(made.ok) << made.text;
  ASSERT_TRUE(program.call("save_item", {{"item", {{"name", "Nut"}}}}).ok);
  ASSERT_TRUE(folder.make_read_only());
  RawDb db(data / "inventory.db");
  const std::string before = db.snapshot();
  const auto files = files_in(data / "backups");

  Reply reply = program.call("create_backup");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Backup failed: Read-only file system");

  // A restore needs the folder for the new store and for its safety copy.
  reply = program.call("restore_backup", {{"name", json::parse(made.text)["name"]}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, "Nothing was restored: Read-only file system");

  EXPECT_EQ(db.snapshot(), before);
  EXPECT_EQ(files_in(data / "backups"), files);
  // Listing still works.
  reply = program.call("list_backups");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(json::parse(reply.text).size(), 1u);
}

// Runs restore_backup of name in a child process, as the program would,
// and answers the child's id; the child ends when the restore is done.
pid_t start_restore(const fs::path& data, const std::string& name) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 3;
    if (auto store = open_store(data)) {
      ScriptedDesktop desktop;
      const Reply reply = invoke(**store, desktop, "restore_backup", json{{"name", name}}.dump());
      status = reply.ok ? 0 : 4;
    }
    ::_exit(status);
  }
  return child;
}

TEST(RestoreKilled, AnywhereLeavesTheOldStoreOrTheBackupWholeAndChecksOk) {
  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path store_file = data / "inventory.db";
  std::string name;
  std::string backed_up;
  {
    Program program(data);
    {
      RawDb db(store_file);
      fill(db, 6000, 20000, "backup");
    }
    const Reply made = program.call("create_backup");
    ASSERT_TRUE(made.ok) << made.text;
    name = json::parse(made.text)["name"];
    RawDb db(store_file);
    backed_up = db.snapshot();
    db.exec("DELETE FROM inventory; DELETE FROM stock_log");
    fill(db, 9000, 15000, "current");
  }
  std::string current;
  {
    RawDb db(store_file);
    current = db.snapshot();
  }
  const std::string current_bytes = read_file(store_file);
  ASSERT_NE(current, backed_up);

  const auto reset = [&] {
    write_file(store_file, current_bytes);
    std::error_code ignored;
    fs::remove(data / "inventory.db-journal", ignored);
    for (const std::string& file : files_in(data / "backups")) {
      if (file != name) fs::remove(data / "backups" / file);
    }
  };

  // How long one whole restore takes here, child start included.
  reset();
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(start_restore(data, name), &status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restore itself fails";

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(0.0, 1.0);
  int old_kept = 0;
  int restored = 0;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    reset();
    // Spread over the whole restore and a little past it, one slot a round.
    const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
        whole * 1.2 * ((round + jitter(random)) / kRounds));
    const pid_t child = start_restore(data, name);
    std::this_thread::sleep_for(wait);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);

    // The next start: the store opens, checks "ok" and is one or the other.
    auto reopened = open_store(data);
    ASSERT_TRUE(reopened) << reopened.error() << " (seed " << seed << ", round " << round << ")";
    backups::remove_leftovers(backups::folder_of(**reopened));
    RawDb db(store_file);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << "seed " << seed << ", round " << round;
    const std::string now = db.snapshot();
    if (now == current) {
      ++old_kept;
    } else if (now == backed_up) {
      ++restored;
    } else {
      ADD_FAILURE() << "a mix of both after a kill " << wait.count() << " us in (seed " << seed
                    << ", round " << round << ")";
    }
    for (const std::string& file : files_in(data / "backups")) {
      EXPECT_FALSE(file.ends_with(".part")) << file << " is left over";
    }
  }
  std::cout << "restore of " << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()
            << " ms killed " << kRounds << " times: old store " << old_kept << ", backup "
            << restored << " (seed " << seed << ")\n";
  EXPECT_EQ(old_kept + restored, kRounds);
}

}  // namespace
}  // namespace corvantis::testing
