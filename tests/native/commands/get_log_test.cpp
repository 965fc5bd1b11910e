#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::MatchesRegex;

class GetLogTest : public StoreTest {};

TEST_F(GetLogTest, AnswersTheFifteenNewestNewestFirst) {
  add_item({{"name", "Bolt"}});
  add_item({{"name", "Nut"}});
  for (int i = 1; i <= 20; ++i) {
    ok("adjust_stock",
       "{\"id\":1,\"change\":" + std::to_string(i) + ",\"reason\":\"m" + std::to_string(i) + "\"}");
    ok("adjust_stock", R"({"id":2,"change":-1,"reason":"other item"})");
  }

  const std::string text = ok("get_log", R"({"id":1})");
  const auto log = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(log.size(), 15u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const int n = 20 - static_cast<int>(i);
    EXPECT_EQ(log[i]["change"], n);
    EXPECT_EQ(log[i]["reason"], "m" + std::to_string(n));
  }
  EXPECT_THAT(text, MatchesRegex(R"(^\[\{"change":20,"reason":"m20","created_at":")"
                                 R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"\},.*)"));
}

TEST_F(GetLogTest, NewestMeansHighestIdNotLatestTime) {
  db->exec(
      "INSERT INTO stock_log (item_id,change,reason,created_at) VALUES "
      "(1,1,'first','2030-01-01 00:00:00'),(1,2,'second','2000-01-01 00:00:00')");
  EXPECT_EQ(ok("get_log", R"({"id":1})"),
            R"([{"change":2,"reason":"second","created_at":"2000-01-01 00:00:00"},)"
            R"({"change":1,"reason":"first","created_at":"2030-01-01 00:00:00"}])");
}

TEST_F(GetLogTest, ItemWithoutMovementsAnswersAnEmptyArray) {
  add_item({{"name", "Bolt"}});
  ok("adjust_stock", R"({"id":1,"change":1,"reason":""})");
  EXPECT_EQ(ok("get_log", R"({"id":2})"), "[]");
  EXPECT_EQ(ok("get_log", R"({"id":-1})"), "[]");
}

TEST_F(GetLogTest, NullColumnsReadAsZeroAndEmptyText) {
  db->exec("INSERT INTO stock_log (item_id,change,reason,created_at) VALUES (1,NULL,NULL,NULL)");
  EXPECT_EQ(ok("get_log", R"({"id":1})"), R"([{"change":0,"reason":"","created_at":""}])");
}

TEST_F(GetLogTest, WrongStorageClassFailsWithoutAPartialList) {
  for (const char* bad :
       {"(1,'lots','r','2024-01-01 00:00:00')", "(1,1,x'00','t')", "(1,1,'r',x'01')"}) {
    db->exec("DELETE FROM stock_log");
    db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (1,1,'fine')");
    db->exec(std::string("INSERT INTO stock_log (item_id,change,reason,created_at) VALUES ") + bad);
    db->exec("INSERT INTO stock_log (item_id,change,reason) VALUES (1,1,'fine')");
    const Reply reply = call("get_log", R"({"id":1})");
    EXPECT_FALSE(reply.ok) << bad << " gave " << reply.text;
    EXPECT_FALSE(reply.text.empty());
  }
}

}  // namespace
}  // namespace corvantis::testing
