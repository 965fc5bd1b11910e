#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "store/store.hpp"
#include "support/raw_db.hpp"
#include "support/store_fixture.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST(StoreFaults, FileThatIsNotADatabaseFailsAndIsLeftAsItWas) {
  TempDir dir;
  std::string bytes = "Name,SKU\r\nThis is a spreadsheet someone saved under the wrong name.\r\n";
  for (int i = 0; i < 100; ++i) bytes += "row " + std::to_string(i) + ",\x01\x02\xff\r\n";
  write_file(dir / "inventory.db", bytes);

  auto store = open_store(dir.path());

  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), "file is not a database");
  EXPECT_EQ(read_file(dir / "inventory.db"), bytes);
}

// Root ignores file modes, so the store is opened by a child process that
// has given up root first. The child answers through a pipe.
std::string open_store_as_nobody(const std::filesystem::path& data_dir) {
  constexpr uid_t kNobody = 65534;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::string("pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string answer;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      answer = std::string("cannot drop root: ") + std::strerror(errno);
    } else {
      auto store = open_store(data_dir);
      answer = store ? "opened" : store.error();
    }
    const ssize_t written = ::write(pipe_ends[1], answer.data(), answer.size());
    ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

TEST(StoreFaults, ReadOnlyDatabaseFileFailsAtTheSeedWrite) {
  TempDir dir;
  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store) << store.error();
  }
  {
    // Without the business row the seed has to write.
    RawDb db(dir / "inventory.db");
    db.exec("DELETE FROM business");
  }
  const auto file = dir / "inventory.db";
  const std::string bytes = read_file(file);
  namespace fs = std::filesystem;
  if (::geteuid() == 0) {
    // The directory stays writable for the unprivileged user, so only the
    // file's own mode stands in the way.
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0) << std::strerror(errno);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0) << std::strerror(errno);
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const std::string answer = ::geteuid() == 0 ? open_store_as_nobody(dir.path()) : [&] {
    auto store = open_store(dir.path());
    return store ? std::string("opened") : store.error();
  }();

  EXPECT_EQ(answer, "attempt to write a readonly database");
  EXPECT_EQ(read_file(file), bytes);
}

TEST(StoreFaults, StartWaitsForALockedFileThenFails) {
  TempDir dir;
  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store) << store.error();
  }
  RawDb other(dir / "inventory.db");
  other.exec("BEGIN EXCLUSIVE");

  const auto started = Clock::now();
  auto store = open_store(dir.path());
  const auto waited = Clock::now() - started;

  ASSERT_FALSE(store);
  EXPECT_EQ(store.error(), sql::kStoreBusy);
  // Not a speed target: failing at once would mean there is no busy timeout.
  EXPECT_GE(waited, kBusyTimeout - std::chrono::milliseconds(100));
  other.exec("ROLLBACK");
}

class LockedFileTest : public StoreTest {
 protected:
  LockedFileTest() { busy_timeout = std::chrono::milliseconds(300); }
};

TEST_F(LockedFileTest, CommandWaitsForALockedFileThenFails) {
  add_item({{"name", "Bolt"}});
  RawDb other(db_file());
  other.exec("BEGIN EXCLUSIVE");

  const auto started = Clock::now();
  const Reply reply = call("adjust_stock", R"({"id":1,"change":3,"reason":""})");
  const auto waited = Clock::now() - started;

  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text, sql::kStoreBusy);
  EXPECT_GE(waited, busy_timeout);
  other.exec("ROLLBACK");
  // Once the other connection lets go, the same store works again.
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":3,"reason":""})"), "3");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "1");
}

// A refused write is followed at once by the reads the page sent behind it.
// Each of them waiting the whole timeout again kept one click unanswered for
// minutes; they fail at once instead, and a call made later waits again.
TEST_F(LockedFileTest, CallsRightBehindARefusedOneFailAtOnceAndLaterOnesWaitAgain) {
  busy_timeout = std::chrono::milliseconds(2000);
  reopen();
  add_item({{"name", "Bolt"}});
  RawDb other(db_file());
  other.exec("BEGIN EXCLUSIVE");

  auto started = Clock::now();
  EXPECT_EQ(error("adjust_stock", R"({"id":1,"change":3,"reason":""})"), sql::kStoreBusy);
  EXPECT_GE(Clock::now() - started, busy_timeout);

  started = Clock::now();
  for (const char* command : {"get_items", "get_item", "list_movements", "list_items"}) {
    EXPECT_EQ(error(command, R"({"id":1,"ids":[1],"limit":5})"), sql::kStoreBusy) << command;
  }
  EXPECT_LT(Clock::now() - started, busy_timeout) << "the four reads waited out the lock again";

  std::this_thread::sleep_for(sql::kBusyBurst + std::chrono::milliseconds(100));
  started = Clock::now();
  EXPECT_EQ(error("get_item", R"({"id":1})"), sql::kStoreBusy);
  EXPECT_GE(Clock::now() - started, busy_timeout) << "a later call gave up without waiting";

  other.exec("ROLLBACK");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":3,"reason":""})"), "3");

  // A call that got through ends the burst: the next one waits again, however soon.
  other.exec("BEGIN EXCLUSIVE");
  started = Clock::now();
  EXPECT_EQ(error("get_item", R"({"id":1})"), sql::kStoreBusy);
  EXPECT_GE(Clock::now() - started, busy_timeout)
      << "a call after a success gave up without waiting";
  other.exec("ROLLBACK");
}

// A text longer than the store takes cannot be bound. The statement must not
// run with that parameter left NULL: that once lost the logo (or the notes)
// while answering success.
TEST_F(LockedFileTest, TextTheStoreCannotTakeFailsAndChangesNothing) {
  add_item({{"name", "Bolt"}, {"notes", "kept"}});
  ok("save_logo", R"({"logo":"data:,old"})");
  ASSERT_TRUE(store->locked([](sql::Connection& connection) -> Result<void> {
    sqlite3_limit(connection.raw(), SQLITE_LIMIT_LENGTH, 1000);
    return {};
  }));
  const std::string before = db->snapshot();
  const std::string long_text = std::string(2000, 'x');

  struct Call {
    const char* command;
    std::string args;
  };
  for (const Call& c :
       {Call{"save_logo", R"({"logo":")" + long_text + "\"}"},
        Call{"save_item", R"({"item":{"id":1,"name":"Bolt","notes":")" + long_text + "\"}}"},
        Call{"adjust_stock", R"({"id":1,"change":1,"reason":")" + long_text + "\"}"}}) {
    EXPECT_EQ(error(c.command, c.args), "string or blob too big") << c.command;
  }
  EXPECT_EQ(db->snapshot(), before);
}

// Another process writes for a moment. A delivery reads before it writes; it
// takes the write lock first, so it waits for the other writer like any
// statement instead of being refused at once.
TEST_F(LockedFileTest, DeliveryWaitsForAnotherWriter) {
  busy_timeout = kBusyTimeout;
  reopen();
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  RawDb other(db_file());
  other.exec("BEGIN IMMEDIATE; UPDATE inventory SET quantity = quantity + 1");
  std::thread other_commits([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });

  const Reply reply = call("receive_stock", R"({"lines":[{"id":1,"qty":5}],"reference":""})");
  other_commits.join();

  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), "16");
  EXPECT_EQ(db->text("SELECT count(*) FROM stock_log"), "1");
}

// Another program's long write (an undo of a large delivery) holds the file
// for several seconds: a command here waits it out instead of failing.
TEST_F(LockedFileTest, ACommandWaitsOutAnotherProgramsLongWrite) {
  busy_timeout = kBusyTimeout;
  reopen();
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  RawDb other(db_file());
  other.exec("BEGIN EXCLUSIVE; UPDATE inventory SET quantity = quantity + 1");
  std::thread other_commits([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    other.exec("COMMIT");
  });

  const Reply reply = call("adjust_stock", R"({"id":1,"change":-2,"reason":"Sale"})");
  other_commits.join();

  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(db->text("SELECT quantity FROM inventory"), "9");
}

}  // namespace
}  // namespace corvantis::testing
