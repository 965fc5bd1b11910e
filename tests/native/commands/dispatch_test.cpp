#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using ::testing::StartsWith;

TEST(DispatchNames, UnknownAndMiscasedNamesAreNotFound) {
  TempDir dir;
  auto store = open_store(dir.path());
  ASSERT_TRUE(store) << store.error();
  ScriptedDesktop desktop;
  for (const char* name : {"list_item", "LIST_ITEMS", "list_items ", "", "Command"}) {
    const Reply reply = invoke(**store, desktop, name, "{}");
    EXPECT_FALSE(reply.ok) << name;
    EXPECT_EQ(reply.text, "Command " + std::string(name) + " not found");
  }
}

struct BadArgs {
  const char* command;
  const char* args;
  const char* key;
  // The exact reason after the fixed lead; nullptr where only the JSON
  // reader's own description of the mismatch follows.
  const char* reason;
};

void PrintTo(const BadArgs& c, std::ostream* out) {
  *out << c.command << " " << c.args;
}

class BadArgsTest : public StoreTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(BadArgsTest, IsRefusedWithTheInvalidArgsTextAndChangesNothing) {
  const BadArgs& c = GetParam();
  add_item({{"name", "Bolt"}, {"quantity", 10}, {"unit_cost", 2}});
  ok("adjust_stock", R"({"id":1,"change":1,"reason":"count"})");
  ok("save_logo", R"({"logo":"data:,logo"})");
  desktop.save_path = (dir / "out.csv").string();
  const std::string before = db->snapshot();

  const std::string text = error(c.command, c.args);

  const std::string lead =
      "invalid args `" + std::string(c.key) + "` for command `" + c.command + "`: ";
  if (c.reason) {
    EXPECT_EQ(text, lead + c.reason);
  } else {
    EXPECT_THAT(text, StartsWith(lead));
    EXPECT_GT(text.size(), lead.size()) << "the mismatch is not described";
  }
  EXPECT_EQ(db->snapshot(), before);
  EXPECT_TRUE(desktop.opened_urls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    MissingKeys, BadArgsTest,
    ::testing::Values(
        BadArgs{"get_item", "{}", "id", "command get_item missing required key id"},
        BadArgs{"delete_item", R"({"ID":1})", "id", "command delete_item missing required key id"},
        BadArgs{"get_log", R"({"item":1})", "id", "command get_log missing required key id"},
        BadArgs{"save_item", R"({"name":"Bolt"})", "item",
                "command save_item missing required key item"},
        BadArgs{"adjust_stock", R"({"change":1,"reason":""})", "id",
                "command adjust_stock missing required key id"},
        BadArgs{"adjust_stock", R"({"id":1,"reason":""})", "change",
                "command adjust_stock missing required key change"},
        BadArgs{"adjust_stock", R"({"id":1,"change":-1})", "reason",
                "command adjust_stock missing required key reason"},
        BadArgs{"receive_stock", R"({"reference":"PO"})", "lines",
                "command receive_stock missing required key lines"},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":1}]})", "reference",
                "command receive_stock missing required key reference"},
        BadArgs{"save_business", R"({"name":"Acme"})", "business",
                "command save_business missing required key business"},
        BadArgs{"save_logo", "{}", "logo", "command save_logo missing required key logo"},
        BadArgs{"open_url", "", "url", "command open_url missing required key url"},
        // Checking stops at the first bad argument, in the table's order.
        BadArgs{"adjust_stock", R"({"id":"1"})", "id", nullptr},
        BadArgs{"adjust_stock", R"({"reason":5,"id":1})", "change",
                "command adjust_stock missing required key change"},
        BadArgs{"receive_stock", R"({"lines":5})", "lines", nullptr},
        // A record line without one of its required fields.
        BadArgs{"receive_stock", R"({"lines":[{"id":1}],"reference":""})", "lines",
                "missing field `qty`"},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":1},{"qty":2}],"reference":""})",
                "lines", "missing field `id`"},
        BadArgs{"receive_stock", R"({"lines":[{"cost":2}],"reference":""})", "lines",
                "missing field `id`"}));

INSTANTIATE_TEST_SUITE_P(
    WrongTypes, BadArgsTest,
    ::testing::Values(
        // Integers: no fraction, no exponent, nothing beyond 64 bits, no text.
        BadArgs{"get_item", R"({"id":3.5})", "id", nullptr},
        BadArgs{"get_item", R"({"id":1.0})", "id", nullptr},
        BadArgs{"get_item", R"({"id":1e0})", "id", nullptr},
        BadArgs{"get_item", R"({"id":"1"})", "id", nullptr},
        BadArgs{"get_item", R"({"id":null})", "id", nullptr},
        BadArgs{"get_item", R"({"id":true})", "id", nullptr},
        BadArgs{"delete_item", R"({"id":9223372036854775808})", "id", nullptr},
        BadArgs{"delete_item", R"({"id":18446744073709551617})", "id", nullptr},
        BadArgs{"delete_item", R"({"id":-9223372036854775809})", "id", nullptr},
        BadArgs{"get_log", R"({"id":[1]})", "id", nullptr},
        // Numbers and texts: null is never a number or a text.
        BadArgs{"adjust_stock", R"({"id":1,"change":null,"reason":""})", "change", nullptr},
        BadArgs{"adjust_stock", R"({"id":1,"change":"5","reason":""})", "change", nullptr},
        BadArgs{"adjust_stock", R"({"id":1,"change":1,"reason":null})", "reason", nullptr},
        BadArgs{"adjust_stock", R"({"id":1,"change":1,"reason":7})", "reason", nullptr},
        BadArgs{"adjust_stock", R"({"id":1.5,"change":1,"reason":""})", "id", nullptr},
        BadArgs{"save_logo", R"({"logo":null})", "logo", nullptr},
        BadArgs{"save_logo", R"({"logo":{"data":"x"}})", "logo", nullptr},
        BadArgs{"open_url", R"({"url":null})", "url", nullptr},
        BadArgs{"open_url", R"({"url":["https://example.com"]})", "url", nullptr},
        // ItemInput fields.
        BadArgs{"save_item", R"({"item":null})", "item", nullptr},
        BadArgs{"save_item", R"({"item":"Bolt"})", "item", nullptr},
        BadArgs{"save_item", R"({"item":[{"name":"Bolt"}]})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":"Bolt","quantity":"5"}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":"Bolt","notes":null}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":null}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":5}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"id":1.0,"name":"Bolt"}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"id":"1","name":"Bolt"}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"id":9223372036854775808,"name":"Bolt"}})", "item",
                nullptr},
        BadArgs{"save_item", R"({"item":{"name":"Bolt","unit_cost":true}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":"Bolt","low_stock":null}})", "item", nullptr},
        BadArgs{"save_item", R"({"item":{"name":"Bolt","supplier":[]}})", "item", nullptr},
        // ReceiveLine fields and the lines array itself.
        BadArgs{"receive_stock", R"({"lines":{"id":1,"qty":1},"reference":""})", "lines", nullptr},
        BadArgs{"receive_stock", R"({"lines":null,"reference":""})", "lines", nullptr},
        BadArgs{"receive_stock", R"({"lines":[1],"reference":""})", "lines", nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":"3"}],"reference":""})", "lines",
                nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":null}],"reference":""})", "lines",
                nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":2.5,"qty":1}],"reference":""})", "lines",
                nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":1e20,"qty":1}],"reference":""})", "lines",
                nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":1,"cost":"2"}],"reference":""})",
                "lines", nullptr},
        // The first line is good; the whole delivery still goes nowhere.
        BadArgs{"receive_stock",
                R"({"lines":[{"id":1,"qty":1},{"id":1,"qty":1,"cost":false}],"reference":""})",
                "lines", nullptr},
        BadArgs{"receive_stock", R"({"lines":[{"id":1,"qty":1}],"reference":null})", "reference",
                nullptr},
        // BusinessInput fields.
        BadArgs{"save_business", R"({"business":null})", "business", nullptr},
        BadArgs{"save_business", R"({"business":{"name":"Acme","phone":null}})", "business",
                nullptr},
        BadArgs{"save_business", R"({"business":{"currency":3}})", "business", nullptr},
        BadArgs{"save_business", R"({"business":{"email":{}}})", "business", nullptr}));

INSTANTIATE_TEST_SUITE_P(
    CountCommands, BadArgsTest,
    ::testing::Values(BadArgs{"set_count", R"({"counted":1})", "id",
                              "command set_count missing required key id"},
                      BadArgs{"set_count", R"({"id":1})", "counted",
                              "command set_count missing required key counted"},
                      BadArgs{"set_count", R"({"id":1.5,"counted":1})", "id", nullptr},
                      BadArgs{"set_count", R"({"id":1,"counted":"3"})", "counted", nullptr},
                      BadArgs{"set_count", R"({"id":1,"counted":null})", "counted", nullptr},
                      BadArgs{"remove_count_line", "{}", "id",
                              "command remove_count_line missing required key id"},
                      BadArgs{"remove_count_line", R"({"id":"1"})", "id", nullptr},
                      BadArgs{"apply_count", "{}", "reference",
                              "command apply_count missing required key reference"},
                      BadArgs{"apply_count", R"({"reference":null})", "reference", nullptr}));

// Argument texts that are not an object at all: a command that needs a key
// is refused without running; nothing is written either way.
class ArgumentTextTest : public StoreTest {};

TEST_F(ArgumentTextTest, NonObjectOrBrokenArgumentTextIsRefused) {
  add_item({{"name", "Bolt"}, {"quantity", 10}});
  const std::string before = db->snapshot();
  for (const char* args : {"[1]", "1", "\"id\"", "{\"id\":1", "{id:1}", "{\"id\":1}}", "nul"}) {
    const std::string text = error("delete_item", args);
    EXPECT_THAT(text, StartsWith("invalid args ")) << args;
    EXPECT_THAT(text, ::testing::HasSubstr("for command `delete_item`")) << args;
  }
  EXPECT_EQ(db->snapshot(), before);
}

TEST_F(ArgumentTextTest, CommandsWithoutArgumentsTakeEmptyOrNullText) {
  for (const char* args : {"", "{}", "null", R"({"unused":true})"}) {
    EXPECT_EQ(ok("list_items", args), "[]") << args;
    EXPECT_EQ(ok("remove_logo", args), "null") << args;
    EXPECT_EQ(ok("get_business", args).substr(0, 22), R"({"name":"My Business",)") << args;
  }
}

TEST_F(ArgumentTextTest, UnknownKeysAreIgnoredEverywhere) {
  EXPECT_EQ(ok("save_item", R"({"item":{"name":"Bolt","colour":"red","qty":9},"extra":[1]})"), "1");
  EXPECT_EQ(
      ok("get_item", R"({"id":1,"notes":5})"),
      R"({"id":1,"name":"Bolt","sku":"","category":"","quantity":0,"unit_cost":0,)"
      R"("unit_price":0,"low_stock":0,"supplier":"","notes":"","order_pack":1,"min_order":0,"barcodes":[]})");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":2,"reason":"","note":null})"), "2");
  EXPECT_EQ(ok("receive_stock",
               R"({"lines":[{"id":1,"qty":1,"cost":null,"name":"Bolt"}],"reference":"","x":1})"),
            "1");
  EXPECT_EQ(ok("save_business", R"({"business":{"name":"Acme","website":"w","id":2}})"), "null");
  EXPECT_EQ(db->text("SELECT quantity||'|'||unit_cost FROM inventory"), "3.0|0.0");
}

TEST_F(ArgumentTextTest, LargestAndSmallestIdsAreAccepted) {
  EXPECT_EQ(error("get_item", R"({"id":9223372036854775807})"), "Query returned no rows");
  EXPECT_EQ(ok("delete_item", R"({"id":-9223372036854775808})"), "null");
}

}  // namespace
}  // namespace corvantis::testing
