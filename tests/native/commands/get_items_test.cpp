#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::HasSubstr;

class GetItemsTest : public StoreTest {
 protected:
  nlohmann::json get_items(std::string_view ids) {
    return nlohmann::json::parse(
        ok("get_items", std::string("{\"ids\":") + std::string(ids) + "}"));
  }
  std::int64_t version() { return std::stoll(ok("store_version")); }
};

// The rows are the list's rows, byte for byte; ids not in the store come
// back as missing; an id asked twice is answered once.
TEST_F(GetItemsTest, AnswersTheListsRowsAndTheMissingIds) {
  const auto bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}, {"quantity", 3}, {"notes", "n"}});
  const auto nut = add_item({{"name", "Nut"}, {"unit_cost", 0.5}, {"supplier", "Acme"}});
  const auto list = nlohmann::json::parse(ok("list_items"));

  const auto got = get_items("[" + std::to_string(nut) + ",99," + std::to_string(bolt) + "," +
                             std::to_string(nut) + "]");
  ASSERT_EQ(got["items"].size(), 2u);
  EXPECT_EQ(got["items"][0], list[1]);
  EXPECT_EQ(got["items"][1], list[0]);
  EXPECT_FALSE(got["items"][1].contains("notes"));
  EXPECT_EQ(got["missing"], nlohmann::json::array({99}));
  EXPECT_TRUE(got["version"].is_number_integer());

  const auto none = get_items("[]");
  EXPECT_EQ(none["items"], nlohmann::json::array());
  EXPECT_EQ(none["missing"], nlohmann::json::array());
}

// The version stays through this program's own writes and moves when another
// connection commits, as another process does.
TEST_F(GetItemsTest, VersionMovesOnlyWithAnotherConnectionsWrite) {
  const auto id = add_item({{"name", "Bolt"}});
  const auto before = version();
  ok("adjust_stock", "{\"id\":" + std::to_string(id) + ",\"change\":2,\"reason\":\"\"}");
  ok("save_item", R"({"item":{"name":"Nut"}})");
  ok("delete_item", "{\"id\":" + std::to_string(id) + "}");
  EXPECT_EQ(version(), before);
  EXPECT_EQ(get_items("[]")["version"], before);

  db->exec("UPDATE inventory SET quantity = 7");
  const auto after = version();
  EXPECT_NE(after, before);
  EXPECT_EQ(get_items("[]")["version"], after);
}

TEST_F(GetItemsTest, RefusesIdsThatAreNotASequenceOfIntegers) {
  EXPECT_THAT(error("get_items", R"({"ids":3})"),
              HasSubstr("invalid args `ids` for command `get_items`"));
  EXPECT_THAT(error("get_items", R"({"ids":[1.5]})"), HasSubstr("expected an integer"));
  EXPECT_THAT(error("get_items", "{}"), HasSubstr("`ids`"));
}

}  // namespace
}  // namespace corvantis::testing
