#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "store/store.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

// One valid call of every command that uses the store.
struct StoreCall {
  const char* command;
  const char* args;
};

constexpr StoreCall kStoreCalls[] = {
    {"list_items", ""},
    {"get_item", R"({"id":1})"},
    {"save_item", R"({"item":{"name":"Nut"}})"},
    {"delete_item", R"({"id":1})"},
    {"adjust_stock", R"({"id":1,"change":1,"reason":""})"},
    {"receive_stock", R"({"lines":[{"id":1,"qty":1}],"reference":""})"},
    {"get_log", R"({"id":1})"},
    {"get_business", ""},
    {"save_business", R"({"business":{"name":"Acme"}})"},
    {"save_logo", R"({"logo":"data:,x"})"},
    {"remove_logo", ""},
    {"export_csv", ""},
    // Stock count.
    {"get_count", ""},
    {"set_count", R"({"id":1,"counted":2})"},
    {"remove_count_line", R"({"id":1})"},
    {"discard_count", ""},
    {"apply_count", R"({"reference":""})"},
};

class PoisonedLockTest : public StoreTest {
 protected:
  void poison() {
    EXPECT_THROW(store->locked([](sql::Connection&) -> Result<int> {
      throw std::logic_error("a bug inside a locked section");
    }),
                 std::logic_error);
  }
};

// Running out of memory is not a bug: the call fails, what it began is
// undone by its owners, and the store goes on.
TEST_F(PoisonedLockTest, OutOfMemoryUnderTheLockFailsThatCallAlone) {
  add_item({{"name", "Bolt"}, {"quantity", 1}});
  const std::string before = db->snapshot();

  auto result = store->locked([](sql::Connection& connection) -> Result<int> {
    auto transaction = sql::Transaction::begin(connection);
    EXPECT_TRUE(transaction && connection.exec("UPDATE inventory SET quantity=99"));
    throw std::bad_alloc();
  });

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "out of memory");
  EXPECT_FALSE(store->poisoned());
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":1,"reason":""})"), "2");
}

TEST_F(PoisonedLockTest, EveryStoreCommandAnswersPoisonedAfterAnExceptionUnderTheLock) {
  add_item({{"name", "Bolt"}});
  desktop.save_path = (dir / "out.csv").string();
  poison();
  const std::string before = db->snapshot();

  for (const StoreCall& c : kStoreCalls) {
    const Reply reply = call(c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.command;
    EXPECT_EQ(reply.text, "poisoned lock: another task failed inside") << c.command;
  }
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_TRUE(desktop.offered_names.empty()) << "no save dialog after a poisoned lock";
  EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
  // It stays broken: the second round answers the same.
  EXPECT_EQ(error("list_items"), "poisoned lock: another task failed inside");
}

TEST_F(PoisonedLockTest, OpenUrlNeedsNoStoreAndStillWorks) {
  poison();
  EXPECT_EQ(ok("open_url", R"({"url":"https://example.com/"})"), "null");
  EXPECT_EQ(desktop.opened_urls, std::vector<std::string>{"https://example.com/"});
}

// Checks that need no store come first, so they answer with their own text
// even when the lock is broken.
TEST_F(PoisonedLockTest, ChecksThatNeedNoStoreComeBeforeTheLock) {
  poison();
  EXPECT_EQ(error("save_item", R"({"item":{"name":"   "}})"), "name required");
  EXPECT_EQ(error("adjust_stock", R"({"id":0,"change":1,"reason":""})"), "nothing to change");
  EXPECT_EQ(error("adjust_stock", R"({"id":1,"change":0,"reason":""})"), "nothing to change");
  EXPECT_EQ(error("receive_stock", R"({"lines":[],"reference":""})"), "nothing to receive");
  EXPECT_EQ(error("set_count", R"({"id":1,"counted":-1})"), "A count must be zero or more");
  EXPECT_EQ(error("set_count", R"({"id":0,"counted":1})"), "No such item");
}

TEST_F(PoisonedLockTest, ErrorResultsNeverPoison) {
  const Result<int> failed =
      store->locked([](sql::Connection&) -> Result<int> { return fail("a plain failure"); });
  EXPECT_EQ(failed.error(), "a plain failure");
  EXPECT_EQ(error("get_item", R"({"id":42})"), "Query returned no rows");
  EXPECT_EQ(error("save_item", R"({"item":{"name":""}})"), "name required");
  db->exec("CREATE TRIGGER refuse BEFORE INSERT ON inventory BEGIN SELECT RAISE(ABORT,'no'); END");
  EXPECT_EQ(error("save_item", R"({"item":{"name":"Bolt"}})"), "no");
  db->exec("DROP TRIGGER refuse");

  EXPECT_FALSE(store->poisoned());
  EXPECT_EQ(ok("save_item", R"({"item":{"name":"Bolt"}})"), "1");
  EXPECT_EQ(ok("list_items").substr(0, 16), R"([{"id":1,"name":)");
}

}  // namespace
}  // namespace corvantis::testing
