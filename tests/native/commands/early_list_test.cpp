#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/early_list.hpp"
#include "commands/item_commands.hpp"
#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

class EarlyListTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 12}});
    add_item({{"name", "Nut"}, {"sku", "N-1"}, {"quantity", 4}});
  }
};

TEST_F(EarlyListTest, FirstListCallGetsTheSameTextOnceAfterReads) {
  const std::string expected = ok("list_items");
  EarlyList early;
  early.start(*store);
  for (std::string_view read :
       {"store_version", "get_item", "get_log", "get_count", "list_backups"}) {
    EXPECT_FALSE(early.answer_for(read)) << read;
  }
  // Whatever argument text a client sends with it, list_items takes none.
  const auto answer = early.answer_for("list_items");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->text, expected);
  EXPECT_FALSE(early.answer_for("list_items")) << "handed out twice";
}

// The first rows come before the whole list and are the list's beginning,
// in its order; asked for once the whole list was taken, they are read anew.
TEST_F(EarlyListTest, FirstRowsAreTheListsBeginningAndComeOnce) {
  db->exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
      "INSERT INTO inventory (name,sku,quantity) SELECT 'Item '||(1000-i),'S-'||i,i FROM n");
  const nlohmann::json whole = nlohmann::json::parse(ok("list_items"));
  const nlohmann::json first = nlohmann::json::parse(ok("list_first_items"));
  ASSERT_EQ(first.size(), std::size_t{commands::kFirstListRows});
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], whole[i]) << i;

  const std::string business = ok("get_business");
  const std::string language = ok("get_language");
  EarlyList early;
  early.start(*store);
  EXPECT_FALSE(early.answer_for("store_version"));
  for (const auto& [command, expected] :
       {std::pair{"get_language", language}, std::pair{"get_business", business}}) {
    const auto answer = early.answer_for(command);
    ASSERT_TRUE(answer) << command;
    EXPECT_EQ(answer->text, expected) << command;
    EXPECT_FALSE(early.answer_for(command)) << command << " handed out twice";
  }
  const auto rows = early.answer_for("list_first_items");
  ASSERT_TRUE(rows);
  EXPECT_EQ(nlohmann::json::parse(rows->text), first);
  EXPECT_FALSE(early.answer_for("list_first_items")) << "handed out twice";
  const auto list = early.answer_for("list_items");
  ASSERT_TRUE(list);
  EXPECT_EQ(nlohmann::json::parse(list->text), whole);
}

// A write before either is asked for gives both up; the whole list taken
// gives up first rows never asked for.
TEST_F(EarlyListTest, AWriteOrTheWholeListGivesTheFirstRowsUp) {
  {
    EarlyList early;
    early.start(*store);
    EXPECT_FALSE(early.answer_for("adjust_stock"));
    EXPECT_FALSE(early.answer_for("get_business"));
    EXPECT_FALSE(early.answer_for("list_first_items"));
    EXPECT_FALSE(early.answer_for("list_items"));
  }
  EarlyList early;
  early.start(*store);
  ASSERT_TRUE(early.answer_for("list_items"));
  EXPECT_FALSE(early.answer_for("list_first_items"));
}

// A call that may write gives the early list up, so the list asked for after
// it is read again and shows what that call changed.
TEST_F(EarlyListTest, ACallThatMayWriteGivesTheEarlyListUp) {
  struct Case {
    std::string_view command;
    std::string_view args;
  };
  for (const Case& c :
       {Case{"save_item", R"({"item":{"id":0,"name":"Washer"}})"},
        Case{"adjust_stock", R"({"id":1,"change":-2,"reason":"Sale"})"},
        Case{"delete_item", R"({"id":2})"}, Case{"set_count", R"({"id":1,"counted":3})"},
        Case{"no_such_command", ""}}) {
    EarlyList early;
    early.start(*store);
    EXPECT_FALSE(early.answer_for("get_count"));
    EXPECT_FALSE(early.answer_for(c.command)) << c.command;
    call(c.command, c.args);
    EXPECT_FALSE(early.answer_for("list_items")) << "stale list after " << c.command;
  }
  EXPECT_EQ(ok("list_items").find("\"name\":\"Nut\""), std::string::npos) << "the cases ran";
}

// The read holds a reference to the store: letting the early list go while
// the read runs waits for it, so the store can then be closed (the sanitizer
// build would see a read of a closed store).
TEST_F(EarlyListTest, GoingAwayWhileTheReadRunsWaitsForIt) {
  db->exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
      "INSERT INTO inventory (name,sku,quantity) SELECT 'Item '||i,'S-'||i,i FROM n");
  {
    EarlyList early;
    early.start(*store);
  }
  store.reset();
  reopen();
  EXPECT_EQ(db->text("SELECT count(*) FROM inventory"), "20002");
}

}  // namespace
}  // namespace corvantis::testing
