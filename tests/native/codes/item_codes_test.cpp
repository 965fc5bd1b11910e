#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

using nlohmann::json;

class ItemCodesTest : public StoreTest {
 protected:
  std::string save_codes(std::int64_t id, const json& barcodes) {
    const Reply reply = call(
        "save_item",
        json{{"item",
              {{"id", id}, {"name", name_of(id)}, {"sku", sku_of(id)}, {"barcodes", barcodes}}}}
            .dump());
    return reply.ok ? "ok" : reply.text;
  }
  json item(std::int64_t id) { return json::parse(ok("get_item", json{{"id", id}}.dump())); }
  std::string name_of(std::int64_t id) { return item(id)["name"]; }
  std::string sku_of(std::int64_t id) { return item(id)["sku"]; }
  json find(const std::string& code) {
    return json::parse(ok("find_code", json{{"code", code}}.dump()));
  }
};

// Retail codes are checked by their GS1 check digit; the valid ones here are
// published examples (a pen's EAN-13, GS1's own, a UPC-A, an EAN-8, GTIN-14s).
TEST_F(ItemCodesTest, ACodeIsTakenOrRefusedByItsForm) {
  const std::int64_t id = add_item({{"name", "Pen"}, {"sku", "PEN-1"}});
  struct Case {
    json code;
    const char* answer;
  };
  const Case cases[] = {
      {"4006381333931", "ok"},
      {"5901234123457", "ok"},
      {"036000291452", "ok"},
      {"96385074", "ok"},
      {"00012345678905", "ok"},
      {"10012345678902", "ok"},
      {"4006381333932", "The check digit of 4006381333932 is wrong: it should be 1"},
      {"96385075", "The check digit of 96385075 is wrong: it should be 4"},
      {"036000291450", "The check digit of 036000291450 is wrong: it should be 2"},
      {"10012345678901", "The check digit of 10012345678901 is wrong: it should be 2"},
      // Not 8, 12, 13 or 14 digits, or not all digits: a shop's own code.
      {"123456789", "ok"},
      {"400638133393", "The check digit of 400638133393 is wrong: it should be 0"},
      {"ABC 12-x", "ok"},
      {"  4006381333931\t", "ok"},
      {"", "A barcode cannot be empty"},
      {"   ", "A barcode cannot be empty"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(save_codes(id, json::array({{{"code", c.code}, {"pack", 1}}})), c.answer) << c.code;
  }
  // The last one taken, trimmed.
  EXPECT_EQ(item(id)["barcodes"], json::parse(R"([{"code":"4006381333931","pack":1}])"));
}

TEST_F(ItemCodesTest, PacksAreWholeNumbersOfAtLeastOne) {
  const std::int64_t id = add_item({{"name", "Bolt"}});
  for (const json& pack : {json(0), json(-1), json(2.5), json(0.999), json(1e300)}) {
    EXPECT_EQ(save_codes(id, json::array({{{"code", "B-CASE"}, {"pack", pack}}})),
              "pack must be a whole number of at least 1")
        << pack;
  }
  EXPECT_EQ(
      save_codes(id, json::array({{{"code", "B-CASE"}, {"pack", "24"}}})),
      "invalid args `item` for command `save_item`: invalid type: a string, expected a number "
      "for field `pack` for field `barcodes`");
  EXPECT_EQ(
      save_codes(id, json::array({{{"code", "B-PIECE"}}, {{"code", "B-CASE"}, {"pack", 24.0}}})),
      "ok");
  EXPECT_EQ(item(id)["barcodes"],
            json::parse(R"([{"code":"B-PIECE","pack":1},{"code":"B-CASE","pack":24}])"));
}

TEST_F(ItemCodesTest, ACodeIdentifiesOneItemAndARefusedSaveWritesNothing) {
  const std::int64_t drill = add_item({{"name", "Drill"}, {"sku", "DR-1"}});
  const std::int64_t saw = add_item({{"name", "Saw"}, {"sku", "Säge-7"}});
  ASSERT_EQ(save_codes(drill, json::array({{{"code", "4006381333931"}}})), "ok");

  const std::string before = db->snapshot();
  EXPECT_EQ(save_codes(saw, json::array({{{"code", "4006381333931"}}})),
            "Barcode 4006381333931 is already on Drill");
  // Another item's SKU, by the SKU rule (case, spaces).
  EXPECT_EQ(save_codes(drill, json::array({{{"code", "SÄGE-7 "}}})),
            "Barcode SÄGE-7 is already on Saw");
  EXPECT_EQ(save_codes(saw, json::array({{{"code", "X1"}}, {{"code", " X1"}}})),
            "Barcode X1 is listed twice");
  // A SKU that is another item's barcode.
  const Reply sku = call(
      "save_item", json{{"item", {{"id", saw}, {"name", "Saw"}, {"sku", "4006381333931"}}}}.dump());
  EXPECT_EQ(sku.text, "Barcode 4006381333931 is already on Drill");
  const Reply added =
      call("save_item", json{{"item", {{"name", "Twin"}, {"sku", " 4006381333931"}}}}.dump());
  EXPECT_EQ(added.text, "Barcode 4006381333931 is already on Drill");
  EXPECT_EQ(db->snapshot(), before);

  // The item's own code saved again, and a save without the key, keep it.
  EXPECT_EQ(save_codes(drill, json::array({{{"code", "4006381333931"}}})), "ok");
  ok("save_item", json{{"item", {{"id", drill}, {"name", "Drill 2"}, {"sku", "DR-1"}}}}.dump());
  EXPECT_EQ(item(drill)["barcodes"].size(), 1u);
  // An empty list clears them, and the code is free again.
  EXPECT_EQ(save_codes(drill, json::array()), "ok");
  EXPECT_EQ(save_codes(saw, json::array({{{"code", "4006381333931"}}})), "ok");
}

TEST_F(ItemCodesTest, FindCodeGoesByBarcodeExactlyAndBySkuByTheSkuRule) {
  const std::int64_t bolt = add_item({{"name", "Bolt"}, {"sku", "Bolt-M8"}});
  const std::int64_t nut = add_item({{"name", "Nut"}, {"sku", "1234"}});
  ASSERT_EQ(save_codes(bolt, json::array({{{"code", "4006381333931"}},
                                          {{"code", "14006381333938"}, {"pack", 24}},
                                          {{"code", "abc"}, {"pack", 3}}})),
            "ok");
  struct Case {
    const char* code;
    json answer;
  };
  const Case cases[] = {
      {"4006381333931", {{"id", bolt}, {"pack", 1}}},
      {" 14006381333938\n", {{"id", bolt}, {"pack", 24}}},
      {"abc", {{"id", bolt}, {"pack", 3}}},
      {"BOLT-m8", {{"id", bolt}, {"pack", 1}}},
      {"1234", {{"id", nut}, {"pack", 1}}},
      // Never a prefix or an extension of another code.
      {"123", nullptr},
      {"12345", nullptr},
      {"400638133393", nullptr},
      {"40063813339311", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.code), c.answer) << c.code;
}

// The barcodes of many items at once: those of the ids that have some, in
// the order the ids came, each once, every code in its saved order with its
// pack; ids without codes or not in the store are left out.
TEST_F(ItemCodesTest, GetBarcodesAnswersTheCodesOfTheIdsThatHaveSome) {
  const std::int64_t bolt = add_item({{"name", "Bolt"}, {"sku", "B-1"}});
  const std::int64_t nut = add_item({{"name", "Nut"}});
  const std::int64_t bare = add_item({{"name", "Washer"}, {"sku", "W-1"}});
  ASSERT_EQ(save_codes(bolt, json::array({{{"code", "14006381333938"}, {"pack", 24}},
                                          {{"code", "96385074"}, {"pack", 1}}})),
            "ok");
  ASSERT_EQ(save_codes(nut, json::array({{{"code", "N1"}}})), "ok");
  const auto barcodes = [&](const json& ids) {
    return json::parse(ok("get_barcodes", json{{"ids", ids}}.dump()));
  };

  const json expected =
      json::parse("[{\"id\":" + std::to_string(nut) +
                  R"(,"barcodes":[{"code":"N1","pack":1}]},{"id":)" + std::to_string(bolt) +
                  R"(,"barcodes":[{"code":"14006381333938","pack":24},)"
                  R"({"code":"96385074","pack":1}]}])");
  EXPECT_EQ(barcodes({nut, bare, 999, bolt, nut}), expected);
  // A long list is read in one pass over the codes, with the same answer.
  json many = json::array({nut, bare, 999, bolt, nut});
  for (std::int64_t id = 1000; id < 1400; ++id) many.push_back(id);
  EXPECT_EQ(barcodes(many), expected);
  EXPECT_EQ(barcodes(json::array({bare})), json::array());
  EXPECT_EQ(barcodes(json::array()), json::array());
  const Reply bad = call("get_barcodes", R"({"ids":"1"})");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(bad.text.find("expected a sequence"), std::string::npos) << bad.text;
}

TEST_F(ItemCodesTest, DeletingAnItemTakesItsCodesAndBackupsKeepThem) {
  const std::int64_t bolt = add_item({{"name", "Bolt"}});
  const std::int64_t nut = add_item({{"name", "Nut"}});
  ASSERT_EQ(save_codes(bolt, json::array({{{"code", "B1"}}, {{"code", "B24"}, {"pack", 24}}})),
            "ok");
  ASSERT_EQ(save_codes(nut, json::array({{{"code", "N1"}}})), "ok");

  const json backup = json::parse(ok("create_backup"));
  ok("delete_item", json{{"id", bolt}}.dump());
  EXPECT_EQ(find("B24"), nullptr);
  EXPECT_EQ(db->text("SELECT count(*) FROM item_barcode"), "1");

  ok("restore_backup", json{{"name", backup["name"]}}.dump());
  EXPECT_EQ(find("B24"), json({{"id", bolt}, {"pack", 24}}));
  EXPECT_EQ(item(bolt)["barcodes"],
            json::parse(R"([{"code":"B1","pack":1},{"code":"B24","pack":24}])"));
  EXPECT_EQ(find("N1"), json({{"id", nut}, {"pack", 1}}));
}

}  // namespace
}  // namespace corvantis::testing
