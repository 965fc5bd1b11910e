#include <sys/stat.h>
#include <utime.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backups/backup_commands.hpp"
#include "backups/backups.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs.hpp"

namespace corvantis::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// Rows of every table, filled straight into the file in one transaction.
void fill(RawDb& db, int items, int movements, const std::string& tag = "item") {
  db.exec("BEGIN");
  db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
          std::to_string(items) +
          ") INSERT INTO inventory (name,sku,quantity,unit_cost,notes) "
          "SELECT '" +
          tag + "-'||i, 'S'||i, i*0.5, i*0.25, hex(randomblob(40)) FROM n");
  if (movements > 0) {
    db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
            std::to_string(movements) +
            ") INSERT INTO stock_log (item_id,change,reason) SELECT 1+i%" +
            std::to_string(items > 0 ? items : 1) + ", i%7-3, 'move '||i FROM n");
  }
  db.exec("COMMIT");
}

class BackupTest : public StoreTest {
 protected:
  fs::path folder() const { return data_dir() / "backups"; }

  json list() { return json::parse(ok("list_backups")); }

  std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const json& entry : list()) names.push_back(entry["name"]);
    return names;
  }

  json create() { return json::parse(ok("create_backup")); }

  std::string restore(const std::string& name) {
    return ok("restore_backup", json{{"name", name}}.dump());
  }

  std::vector<std::string> folder_files() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder(), ignored)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(BackupTest, BackupIsACheckedCopyListedWithItsCounts) {
  fill(*db, 30, 70);
  const std::string before = db->snapshot();

  const json entry = create();

  EXPECT_THAT(entry["name"].get<std::string>(),
              MatchesRegex("inventory-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z-"
                           "manual\\.db"));
  EXPECT_THAT(entry["created"].get<std::string>(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_EQ(entry["kind"], "manual");
  EXPECT_EQ(entry["items"], 30);
  EXPECT_EQ(entry["movements"], 70);
  const fs::path file = folder() / entry["name"].get<std::string>();
  EXPECT_EQ(entry["bytes"], fs::file_size(file));
  EXPECT_EQ(list(), json::array({entry}));
  // Nothing but the backup itself is left in the folder.
  EXPECT_THAT(folder_files(), ElementsAre(entry["name"]));

  RawDb copy(file);
  EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(copy.snapshot(), before);
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(BackupTest, CreatedIsTheUtcTimeInTheName) {
  const std::string before = now_utc();
  const json entry = create();
  const std::string after = now_utc();
  EXPECT_GE(entry["created"].get<std::string>(), before);
  EXPECT_LE(entry["created"].get<std::string>(), after);
  auto name = backups::parse_backup_name(entry["name"].get<std::string>());
  ASSERT_TRUE(name);
  EXPECT_EQ(backups::utc_text(name->time), entry["created"]);
}

TEST_F(BackupTest, BackupsInOneSecondGetTheirOwnNamesNewestFirst) {
  add_item({{"name", "Bolt"}});
  std::vector<std::string> made;
  for (int i = 0; i < 4; ++i) made.push_back(create()["name"]);
  std::vector<std::string> newest_first(made.rbegin(), made.rend());
  EXPECT_EQ(listed_names(), newest_first);
  EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 4u);
}

TEST_F(BackupTest, ListShowsOnlyTheProgramsBackups) {
  add_item({{"name", "Bolt"}});
  const std::string real = create()["name"];
  const std::string bytes = read_file(folder() / real);
  // Files the program did not name, and things that are not plain files.
  write_file(folder() / "notes.db", bytes);
  write_file(folder() / "inventory-2026-12-15T10-30-00Z-daily.db.part", bytes);
  write_file(folder() / "inventory-2026-02-30T10-30-00Z-daily.db", bytes);
  fs::create_directory(folder() / "inventory-2026-12-14T10-30-00Z-daily.db");
  fs::create_symlink(folder() / real, folder() / "inventory-2026-12-13T10-30-00Z-daily.db");
  // A file of the program's form that it did not write itself still counts.
  write_file(folder() / "inventory-2020-01-01T00-00-00Z-manual.db", bytes);

  EXPECT_THAT(listed_names(), ElementsAre(real, "inventory-2020-01-01T00-00-00Z-manual.db"));
}

TEST_F(BackupTest, NoFolderYetListsNothing) {
  EXPECT_EQ(ok("list_backups"), "[]");
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BackupTest, PlaceNamesTheFolderAndTheRetentionFigures) {
  const json place = json::parse(ok("backup_place"));
  EXPECT_EQ(place["folder"], folder().string());
  EXPECT_EQ(place["daily_kept"], 7);
  EXPECT_EQ(place["weeks_kept"], 4);
  EXPECT_EQ(place["safety_days"], 30);
  EXPECT_FALSE(fs::exists(folder())) << "asking makes nothing";
}

TEST_F(BackupTest, OpeningTheFolderMakesItAndHandsItsAddressToTheDesktop) {
  EXPECT_EQ(ok("open_backup_folder"), "null");
  EXPECT_TRUE(fs::is_directory(folder()));
  EXPECT_THAT(desktop.opened_urls, ElementsAre("file://" + fs::absolute(folder()).string()));
  create();
  EXPECT_EQ(ok("open_backup_folder"), "null");
  EXPECT_EQ(listed_names().size(), 1u) << "the backups stay";
}

TEST_F(BackupTest, OpeningTheFolderPassesOnTheDesktopsFailure) {
  desktop.open_failure = "No application is registered as handling this file";
  EXPECT_EQ(error("open_backup_folder"), "No application is registered as handling this file");
}

TEST_F(BackupTest, OpeningTheFolderWhereAFileStandsSaysSo) {
  fs::create_directories(data_dir());
  { std::ofstream(folder()) << "not a folder"; }
  EXPECT_THAT(error("open_backup_folder"), StartsWith("cannot make the backup folder: "));
  EXPECT_TRUE(desktop.opened_urls.empty());
}

TEST(FileAddressTest, EscapesAllButUnreservedBytesAndSeparators) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/.local/share/app/backups", "file:///home/ann/.local/share/app/backups"},
      {"/home/ann/My Shop/backups", "file:///home/ann/My%20Shop/backups"},
      {"/srv/caf\xC3\xA9#1%/b", "file:///srv/caf%C3%A9%231%25/b"},
      {"/a?b&c=d", "file:///a%3Fb%26c%3Dd"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(commands::file_address(path), url) << path;
}

TEST_F(BackupTest, RestoreBringsBackEveryTableAndKeepsABackupOfWhatItReplaced) {
  fill(*db, 20, 40, "kept");
  ok("save_business", R"({"business":{"name":"Old Shop","email":"a@b.c","currency":"EUR"}})");
  ok("save_language", R"({"language":"de"})");
  const std::string backed_up = db->snapshot();
  const std::string name = create()["name"];

  ok("delete_item", R"({"id":3})");
  add_item({{"name", "Added later"}, {"quantity", 9}});
  ok("adjust_stock", R"({"id":1,"change":-4,"reason":"sold"})");
  ok("save_business", R"({"business":{"name":"New Shop","email":"","currency":"USD"}})");
  ok("save_language", R"({"language":"fr"})");
  const std::string replaced = db->snapshot();

  EXPECT_EQ(restore(name), "null");

  EXPECT_EQ(db->snapshot(), backed_up);
  EXPECT_EQ(ok("get_language"), R"("de")");
  EXPECT_EQ(db->text("PRAGMA integrity_check"), "ok");
  // Ids go on from where the backup left off, as sqlite_sequence came back too.
  EXPECT_EQ(add_item({{"name", "after restore"}}), 21);

  const json listed = list();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["kind"], "before restore");
  EXPECT_EQ(listed[0]["items"], 20);
  // 40 filled, 2 deleted with item 3, 1 adjusted.
  EXPECT_EQ(listed[0]["movements"], 39);
  EXPECT_EQ(RawDb(folder() / listed[0]["name"].get<std::string>()).snapshot(), replaced);
  EXPECT_EQ(listed[1]["name"], name);
}

TEST_F(BackupTest, RestoreCanItselfBeUndone) {
  add_item({{"name", "first"}});
  const std::string first = db->snapshot();
  const std::string name = create()["name"];
  add_item({{"name", "second"}});
  const std::string second = db->snapshot();

  restore(name);
  const json listed = list();
  ASSERT_EQ(listed[0]["kind"], "before restore");
  restore(listed[0]["name"]);

  EXPECT_EQ(db->snapshot(), second);
  EXPECT_NE(first, second);
}

// The movements' kept sums, as the store keeps them and as they follow from
// the movements themselves.
std::string kept_sums(RawDb& db) {
  std::string all;
  for (const std::string& row : db.rows("SELECT * FROM movement_total ORDER BY item_id")) {
    all += row + "\n";
  }
  return all;
}
std::string sums_of_movements(RawDb& db) {
  std::string all;
  for (const std::string& row : db.rows(
           "SELECT item_id, count(*), count(CASE WHEN change > 0 THEN 1 END), "
           "count(CASE WHEN change < 0 THEN 1 END), total(CASE WHEN change > 0 THEN change END), "
           "total(CASE WHEN change < 0 THEN -change END) FROM stock_log "
           "WHERE item_id IS NOT NULL GROUP BY item_id ORDER BY item_id")) {
    all += row + "\n";
  }
  return all;
}

TEST_F(BackupTest, RestoreLeavesTheStoresOwnSchemaAndKeptSumsThatGoOnBeingKept) {
  fill(*db, 30, 200);
  const std::string name = create()["name"];
  const auto schema = [&] {
    return db->rows(
        "SELECT type || '|' || name || '|' || ifnull(sql, '') FROM sqlite_schema "
        "ORDER BY type, name");
  };
  const auto before = schema();
  ok("adjust_stock", R"({"id":4,"change":-2,"reason":"sold"})");
  ok("delete_item", R"({"id":5})");

  restore(name);

  EXPECT_EQ(schema(), before);
  EXPECT_EQ(kept_sums(*db), sums_of_movements(*db));
  EXPECT_THAT(kept_sums(*db), HasSubstr("\n5|"));
  // The triggers that keep them are back and at work.
  ok("adjust_stock", R"({"id":4,"change":7,"reason":"found"})");
  ok("delete_item", R"({"id":6})");
  db->exec("UPDATE stock_log SET change = -change WHERE id = 10");
  EXPECT_EQ(kept_sums(*db), sums_of_movements(*db));
}

TEST_F(BackupTest, NamesThatAreNotListedAreRefusedAndTouchNothing) {
  add_item({{"name", "Bolt"}});
  const std::string real = create()["name"];
  write_file(folder() / "notes.db", read_file(folder() / real));
  const std::string before = db->snapshot();
  const auto files = folder_files();

  for (const std::string& name :
       {std::string("../inventory.db"), std::string(""), std::string("inventory.db"),
        std::string("notes.db"), (folder() / real).string(), "./" + real, real + "/",
        std::string("inventory-2026-12-15T10-30-00Z-daily.db")}) {
    for (const char* command : {"restore_backup", "delete_backup"}) {
      EXPECT_EQ(error(command, json{{"name", name}}.dump()), "No such backup")
          << command << " " << name;
    }
  }
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(folder_files(), files);
}

TEST_F(BackupTest, NameMustBeText) {
  EXPECT_THAT(error("restore_backup", R"({"name":7})"),
              StartsWith("invalid args `name` for command `restore_backup`"));
  EXPECT_THAT(error("delete_backup", "{}"),
              StartsWith("invalid args `name` for command `delete_backup`"));
}

TEST_F(BackupTest, DeleteRemovesOnlyThatBackup) {
  add_item({{"name", "Bolt"}});
  const std::string older = create()["name"];
  const std::string newer = create()["name"];
  EXPECT_EQ(ok("delete_backup", json{{"name", older}}.dump()), "null");
  EXPECT_THAT(listed_names(), ElementsAre(newer));
  EXPECT_EQ(error("delete_backup", json{{"name", older}}.dump()), "No such backup");
}

TEST_F(BackupTest, BackupDeletedFromOutsideAfterListingIsNoSuchBackup) {
  add_item({{"name", "Bolt"}});
  const std::string name = create()["name"];
  add_item({{"name", "Nut"}});
  const std::string before = db->snapshot();
  ASSERT_THAT(listed_names(), ElementsAre(name));
  fs::remove(folder() / name);

  EXPECT_EQ(error("restore_backup", json{{"name", name}}.dump()), "No such backup");
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_THAT(listed_names(), IsEmpty());
}

TEST_F(BackupTest, ListedCountsFollowAFileReplacedFromOutside) {
  fill(*db, 5, 0);
  const std::string name = create()["name"];
  ASSERT_EQ(list()[0]["items"], 5);
  {
    RawDb backup(folder() / name);
    fill(backup, 300, 10);
  }
  EXPECT_EQ(list()[0]["items"], 305);
  EXPECT_EQ(list()[0]["movements"], 10);
}

// Each store has its backups folder to itself: a backup of one, held up by
// another program writing to its file, keeps no other store waiting.
TEST_F(BackupTest, AnotherStoresBackupWaitsForNothingOfThisOnes) {
  fill(*db, 5, 3);
  TempDir other_dir;
  auto other = open_store(other_dir / "data");
  ASSERT_TRUE(other) << other.error();

  // An exclusive lock keeps every reader out of this store's file, so its
  // backup waits inside its folder's lock until the writer is done.
  db->exec("BEGIN EXCLUSIVE");
  std::atomic<bool> first_done = false;
  Reply first;
  std::jthread worker([&] {
    first = call("create_backup");
    first_done = true;
  });
  // The backup has its part file once it has named itself under the lock.
  for (int wait = 0; wait < 4000 && !first_done; ++wait) {
    std::error_code ignored;
    const bool started =
        std::any_of(fs::directory_iterator(folder(), ignored), fs::directory_iterator(),
                    [](const fs::directory_entry& e) { return e.path().extension() == ".part"; });
    if (started) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(first_done) << first.text;

  const Reply made = invoke(**other, desktop, "create_backup", "");
  const Reply listed = invoke(**other, desktop, "list_backups", "");
  const bool waited = first_done;
  db->exec("ROLLBACK");
  worker.join();

  EXPECT_FALSE(waited) << "the other store's backup waited for this one's to give up";
  ASSERT_TRUE(made.ok) << made.text;
  EXPECT_EQ(json::parse(listed.text), json::array({json::parse(made.text)}));
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(json::parse(first.text)["items"], 5);
  EXPECT_EQ(list(), json::array({json::parse(first.text)}));
}

// Files offered to restore_backup_file that must be refused.
struct Refused {
  const char* what;
  const char* expected;
  std::function<void(const fs::path& file, const fs::path& good_backup)> make;
};

void PrintTo(const Refused& r, std::ostream* out) {
  *out << r.what;
}

class RefusedFileTest : public BackupTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedFileTest, IsRefusedAndTheStoreAndBackupsStayAsTheyWere) {
  fill(*db, 200, 300);
  const std::string good = create()["name"];
  add_item({{"name", "changed since"}});
  const std::string before = db->snapshot();
  const auto files = folder_files();
  const fs::path file = dir / "chosen.db";
  GetParam().make(file, folder() / good);
  desktop.open_path = file.string();

  EXPECT_EQ(error("restore_backup_file"), GetParam().expected);

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(folder_files(), files) << "no before-restore backup for a refused file";
}

void copy_with(const fs::path& from, const fs::path& to, const std::string& sql) {
  fs::copy_file(from, to);
  RawDb(to).exec(sql);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFileTest,
    ::testing::Values(
        Refused{"a text file", backups::kNotABackup,
                [](const fs::path& file, const fs::path&) {
                  std::string text = "Name,SKU\r\n";
                  for (int i = 0; i < 500; ++i) text += "Bolt " + std::to_string(i) + ",B\r\n";
                  write_file(file, text);
                }},
        Refused{"a zero-length file", backups::kNotABackup,
                [](const fs::path& file, const fs::path&) { write_file(file, ""); }},
        Refused{"another program's database", backups::kNotABackup,
                [](const fs::path& file, const fs::path&) {
                  RawDb(file).exec(
                      "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO contacts (name) VALUES ('Ann'),('Bob')");
                }},
        Refused{"a store without its business table", backups::kNotABackup,
                [](const fs::path& file, const fs::path& good) {
                  copy_with(good, file, "DROP TABLE business");
                }},
        Refused{"a store whose inventory lacks a column", backups::kNotABackup,
                [](const fs::path& file, const fs::path& good) {
                  copy_with(good, file, "ALTER TABLE inventory DROP COLUMN notes");
                }},
        Refused{"a damaged backup", backups::kDamagedBackup,
                [](const fs::path& file, const fs::path& good) {
                  // Scribble over the pages after the schema page.
                  std::string bytes = read_file(good);
                  ASSERT_GT(bytes.size(), 12u * 4096);
                  for (std::size_t i = 4096; i < 12 * 4096; i += 7) bytes[i] = '\x5a';
                  write_file(file, bytes);
                }},
        Refused{"a backup cut short", backups::kDamagedBackup,
                [](const fs::path& file, const fs::path& good) {
                  const std::string bytes = read_file(good);
                  write_file(file, bytes.substr(0, bytes.size() / 2));
                }},
        Refused{"a file that is not there", "Cannot read this file: No such file or directory",
                [](const fs::path&, const fs::path&) {}},
        Refused{"a folder", backups::kNotABackup,
                [](const fs::path& file, const fs::path&) { fs::create_directory(file); }},
        // Opening a FIFO would wait for a writer that never comes.
        Refused{"a FIFO", backups::kNotABackup, [](const fs::path& file, const fs::path&) {
                  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                }}));

TEST_F(BackupTest, RestoreFromFileOffersTheBackupTypeAndRestores) {
  fill(*db, 10, 10);
  const std::string name = create()["name"];
  const std::string backed_up = db->snapshot();
  const fs::path usb = dir / "usb-stick.db";
  fs::copy_file(folder() / name, usb);
  add_item({{"name", "later"}});
  desktop.open_path = usb.string();

  EXPECT_EQ(ok("restore_backup_file"), json(usb.string()).dump());

  EXPECT_THAT(desktop.offered_types, ElementsAre("Inventory backup (*.db)"));
  EXPECT_EQ(db->snapshot(), backed_up);
  EXPECT_EQ(list()[0]["kind"], "before restore");
}

TEST_F(BackupTest, SaveACopyWritesACheckedBackupWhereTheUserChose) {
  fill(*db, 40, 90);
  const std::string store_state = db->snapshot();
  const fs::path usb = dir / "usb";
  fs::create_directory(usb);
  const fs::path target = usb / "shop.db";
  write_file(target, std::string(300000, 'x'));  // an older file of that name
  desktop.save_path = target.string();

  EXPECT_EQ(ok("save_backup_copy"), json(target.string()).dump());

  EXPECT_THAT(desktop.offered_types, ElementsAre("Inventory backup (*.db)"));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char expected[64];
  std::strftime(expected, sizeof expected, "inventory-backup-%Y-%m-%d.db", &local);
  EXPECT_THAT(desktop.offered_names, ElementsAre(expected));
  {
    RawDb copy(target);
    EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy.snapshot(), store_state);
  }
  EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(usb), fs::directory_iterator()),
              ElementsAre(target))
      << "nothing but the copy is left beside it";
  EXPECT_FALSE(fs::exists(folder())) << "a copy elsewhere is not one of the listed backups";

  // It restores like any backup.
  add_item({{"name", "later"}});
  desktop.open_path = target.string();
  ok("restore_backup_file");
  EXPECT_EQ(db->snapshot(), store_state);
}

TEST_F(BackupTest, SaveACopyCancelledWritesNothing) {
  add_item({{"name", "Bolt"}});
  desktop.save_path.reset();
  EXPECT_EQ(ok("save_backup_copy"), "null");
  EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              ElementsAre(data_dir()));
}

TEST_F(BackupTest, SaveACopyRefusesTheStoreItselfAndPlacesThatCannotHoldIt) {
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  struct Case {
    fs::path target;
    std::string text;
  };
  for (const Case& c : {
           Case{db_file(), "The inventory's own data file cannot be used for a backup copy"},
           Case{data_dir() / "inventory.db-journal",
                "The inventory's own data file cannot be used for a backup copy"},
           Case{dir / "no-such-folder" / "copy.db",
                "Could not save copy.db in " + (dir / "no-such-folder").string() +
                    ": that folder does not exist. Nothing was saved."},
           Case{dir.path(), ": a folder of that name is there. Nothing was saved."},
       }) {
    desktop.save_path = c.target.string();
    EXPECT_THAT(error("save_backup_copy"), HasSubstr(c.text)) << c.target;
  }
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(data_dir() / "inventory.db-journal"));
}

// A restore in two steps: the chosen file's facts, read without changing
// anything, then the restore of exactly that file, which the store kept.
TEST_F(BackupTest, AChosenFileIsDescribedThenRestoredAndForgotten) {
  fill(*db, 10, 10);
  const std::string name = create()["name"];
  const std::string backed_up = db->snapshot();
  const fs::path usb = dir / "usb-stick.db";
  fs::copy_file(folder() / name, usb);
  ::utimbuf times{1'700'000'000, 1'700'000'000};  // 2023-11-14 22:13:20 UTC
  ASSERT_EQ(::utime(usb.c_str(), &times), 0);
  add_item({{"name", "later"}});
  const std::string before = db->snapshot();
  const auto backups_before = list();
  desktop.open_path = usb.string();

  EXPECT_EQ(
      ok("choose_backup_file"),
      R"({"file_name":"usb-stick.db","created":"2023-11-14 22:13:20","items":10,"movements":10})");
  EXPECT_EQ(db->snapshot(), before) << "choosing changes nothing";
  EXPECT_EQ(list(), backups_before);
  // The dialog is not shown again: the kept path is restored.
  desktop.open_path = db_file().string();
  EXPECT_EQ(ok("restore_chosen_file"), json(usb.string()).dump());
  EXPECT_EQ(db->snapshot(), backed_up);
  EXPECT_EQ(error("restore_chosen_file"), "Choose a backup file first");

  // A choice answered with no is forgotten.
  desktop.open_path = usb.string();
  ok("choose_backup_file");
  EXPECT_EQ(ok("forget_chosen_file"), "null");
  EXPECT_EQ(error("restore_chosen_file"), "Choose a backup file first");
}

TEST_F(BackupTest, AChoiceThatFailsOrIsCancelledLeavesNothingToRestore) {
  add_item({{"name", "Bolt"}});
  const std::string name = create()["name"];
  const fs::path good = dir / "good.db";
  fs::copy_file(folder() / name, good);
  const fs::path bad = dir / "stock.csv";
  write_file(bad, "Name,SKU\r\nBolt,B-1\r\n");
  for (const std::optional<std::string>& second :
       {std::optional<std::string>(bad.string()), std::optional<std::string>(),
        std::optional<std::string>(db_file().string())}) {
    desktop.open_path = good.string();
    ok("choose_backup_file");
    desktop.open_path = second;
    if (second) {
      EXPECT_FALSE(error("choose_backup_file").empty());
    } else {
      EXPECT_EQ(ok("choose_backup_file"), "null");
    }
    EXPECT_EQ(error("restore_chosen_file"), "Choose a backup file first");
  }
}

TEST_F(BackupTest, RestoreFromFileCancelledChangesNothing) {
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  desktop.open_path.reset();
  EXPECT_EQ(ok("restore_backup_file"), "null");
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BackupTest, TheStoreItselfIsNotABackup) {
  add_item({{"name", "Bolt"}});
  const std::string before = db->snapshot();
  desktop.open_path = db_file().string();
  EXPECT_EQ(error("restore_backup_file"), backups::kStoreItself);
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(BackupTest, BackupWithoutTheBusinessRowGetsItBack) {
  add_item({{"name", "Bolt"}});
  const std::string name = create()["name"];
  const fs::path file = dir / "no-business.db";
  copy_with(folder() / name, file, "DELETE FROM business");
  desktop.open_path = file.string();
  ok("restore_backup_file");
  EXPECT_EQ(
      ok("get_business"),
      R"({"name":"My Business","email":"","phone":"","address":"","logo":"","currency":"USD"})");
}

TEST_F(BackupTest, BackupOfAStoreSwitchedToWriteAheadLogSaysRollbackJournal) {
  add_item({{"name", "Bolt"}});
  ASSERT_EQ(db->text("PRAGMA journal_mode=WAL"), "wal");
  const std::string name = create()["name"];
  const std::string bytes = read_file(folder() / name);
  ASSERT_GT(bytes.size(), 20u);
  // Bytes 18 and 19 of the header: 1 for the rollback journal, 2 for WAL.
  EXPECT_EQ(bytes[18], 1);
  EXPECT_EQ(bytes[19], 1);
  EXPECT_THAT(folder_files(), ElementsAre(name));
  restore(name);
  EXPECT_THAT(folder_files(), ::testing::SizeIs(2));
  for (const std::string& file : folder_files()) EXPECT_TRUE(file.ends_with(".db")) << file;
}

TEST_F(BackupTest, LeftoverPartFilesAreRemovedAtStartAndNeverListed) {
  add_item({{"name", "Bolt"}});
  const std::string real = create()["name"];
  const std::string leftover = "inventory-2026-12-15T10-30-00Z-daily.db.part";
  write_file(folder() / leftover, "half a backup");
  write_file(folder() / "someone-elses.part", "not ours");
  // The new store of a restore cut short.
  write_file(folder() / "restoring.part", "half a store");
  EXPECT_THAT(listed_names(), ElementsAre(real));

  backups::remove_leftovers(backups::folder_of(*store));

  EXPECT_THAT(folder_files(), ElementsAre(real, "someone-elses.part"));
}

TEST_F(BackupTest, DailyAtStartOnlyWhenDueAndTheStoreHoldsSomething) {
  // An hour after a local midnight: 22 hours on is the same day, 25 the next.
  std::int64_t now = backups::now_seconds();
  now += backups::seconds_to_next_check(now);
  while (backups::local_day(now - 3600) == backups::local_day(now)) {
    now += backups::seconds_to_next_check(now);
  }
  now += 3600;
  auto made = backups::start_of_day(backups::folder_of(*store), now);
  ASSERT_TRUE(made) << made.error();
  EXPECT_FALSE(*made) << "an empty store is not backed up";

  fill(*db, 3, 2);
  made = backups::start_of_day(backups::folder_of(*store), now);
  ASSERT_TRUE(made && *made) << (made ? "no backup" : made.error());
  EXPECT_EQ((*made)->kind, backups::Kind::daily);
  EXPECT_EQ((*made)->counts, (backups::Counts{3, 2}));

  made = backups::start_of_day(backups::folder_of(*store), now + 22 * 3600);
  ASSERT_TRUE(made);
  EXPECT_FALSE(*made) << "one daily a day";

  made = backups::start_of_day(backups::folder_of(*store), now + 25 * 3600);
  ASSERT_TRUE(made && *made);
  EXPECT_EQ(list().size(), 2u);
  EXPECT_EQ(list()[0]["kind"], "daily");
}

// A program left open for days: one daily backup per local day, checked
// just after each midnight, and none more; a closing program ends the loop.
TEST_F(BackupTest, AProgramLeftOpenMakesOneDailyPerLocalDay) {
  fill(*db, 3, 2);
  std::int64_t now = backups::now_seconds();
  int checks = 0;
  const auto clock = [&] { return now; };
  const auto wait = [&](std::int64_t seconds) {
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 3600);
    now += seconds;
    return ++checks < 24 * 3 + 4;  // three days and more of checks
  };
  std::vector<std::string> failures;
  const std::int64_t first_day = backups::local_day(now);
  backups::keep_daily_backups(backups::folder_of(*store), clock, wait,
                              [&](const std::string& why) { failures.push_back(why); });
  EXPECT_THAT(failures, ::testing::IsEmpty());
  const auto days = backups::local_day(now) - first_day + 1;
  ASSERT_GE(days, 4);
  std::set<std::int64_t> daily_days;
  for (const auto& entry : list()) {
    ASSERT_EQ(entry["kind"], "daily");
    const auto name = backups::parse_backup_name(entry["name"].get<std::string>());
    ASSERT_TRUE(name);
    daily_days.insert(backups::local_day(name->time));
  }
  EXPECT_EQ(static_cast<std::int64_t>(daily_days.size()), days);
  EXPECT_EQ(list().size(), daily_days.size());

  // Asked to stop, it ends at once, however long the wait would be.
  std::stop_source closing;
  closing.request_stop();
  int waits = 0;
  backups::keep_daily_backups(
      backups::folder_of(*store), clock, [&](std::int64_t) { return ++waits < 100; },
      [](const std::string&) {}, closing.get_token());
  EXPECT_EQ(waits, 0);
}

TEST_F(BackupTest, DailyStoppedBecauseTheProgramClosesLeavesNothingAndIsMadeNextTime) {
  fill(*db, 4000, 20000);
  std::stop_source closing;
  closing.request_stop();
  auto made = backups::start_of_day(backups::folder_of(*store), backups::now_seconds(),
                                    closing.get_token());
  EXPECT_FALSE(made);
  EXPECT_THAT(folder_files(), IsEmpty());

  // Stopped from another thread while it works: whatever point it reached,
  // no part file stays behind.
  std::stop_source later;
  Result<std::optional<backups::Entry>> result;
  std::thread worker([&] {
    result = backups::start_of_day(backups::folder_of(*store), backups::now_seconds(),
                                   later.get_token());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  later.request_stop();
  worker.join();
  for (const std::string& file : folder_files()) EXPECT_FALSE(file.ends_with(".part")) << file;

  made = backups::start_of_day(backups::folder_of(*store), backups::now_seconds());
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(listed_names().size(), 1u);
}

TEST_F(BackupTest, StartWithAStoreOfOnlyMovementsStillBacksUp) {
  // A movement of an item deleted since (adjust_stock books none for an
  // item that is not there).
  db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (5,1,'x')");
  auto made = backups::start_of_day(backups::folder_of(*store), backups::now_seconds());
  ASSERT_TRUE(made && *made);
}

TEST_F(BackupTest, PruningRemovesOnlyWhatTheRulesDropOfTheProgramsNames) {
  add_item({{"name", "Bolt"}});
  const std::string bytes = read_file(folder() / create()["name"].get<std::string>());
  for (const std::string& name : listed_names()) fs::remove(folder() / name);
  const std::int64_t now = 1797330600;  // 2026-12-15 10:30:00 UTC
  for (int age = 0; age < 40; ++age) {
    write_file(
        folder() / backups::BackupName{now - age * 86400, backups::Kind::daily, 1}.file_name(),
        bytes);
  }
  const std::string old_manual =
      backups::BackupName{now - 400 * 86400, backups::Kind::manual, 1}.file_name();
  const std::string old_import =
      backups::BackupName{now - 31 * 86400, backups::Kind::before_import, 1}.file_name();
  write_file(folder() / old_manual, bytes);
  write_file(folder() / old_import, bytes);
  write_file(folder() / "holiday-photos.db", bytes);

  ASSERT_TRUE(backups::prune_backups(backups::folder_of(*store), now));

  std::vector<std::string> kept;
  for (int age : {0, 1, 2, 3, 4, 5, 6, 7, 14, 21, 28}) {
    kept.push_back(backups::BackupName{now - age * 86400, backups::Kind::daily, 1}.file_name());
  }
  kept.push_back(old_manual);
  kept.push_back("holiday-photos.db");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder_files(), kept);
}

}  // namespace
}  // namespace corvantis::testing
