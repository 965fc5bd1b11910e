#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/store_fixture.hpp"

namespace corvantis::testing {
namespace {

// A call whose result would not be a finite number.
struct OutOfRange {
  const char* item;     // the stored item: VALUES of (name,quantity,unit_cost)
  const char* command;  // and its argument object
  const char* args;
  const char* error;
};

void PrintTo(const OutOfRange& c, std::ostream* out) {
  *out << c.command << " " << c.args << " on " << c.item;
}

class OutOfRangeTest : public StoreTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(OutOfRangeTest, FailsAndChangesNothing) {
  db->exec(std::string("INSERT INTO inventory (name,quantity,unit_cost) VALUES ") +
           GetParam().item);
  const std::string before = db->snapshot();

  EXPECT_EQ(error(GetParam().command, GetParam().args), GetParam().error);

  EXPECT_EQ(db->snapshot(), before);
  EXPECT_EQ(db->text("SELECT count(*) FROM inventory WHERE abs(quantity) > 1e308 "
                     "OR abs(unit_cost) > 1e308 OR unit_cost IS NULL"),
            "0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRangeTest,
    ::testing::Values(
        // 1e308 twice: the second change would store an infinity.
        OutOfRange{"('Bolt',1e308,0)", "adjust_stock", R"({"id":1,"change":1e308,"reason":""})",
                   "quantity is out of range"},
        OutOfRange{"('Bolt',-1e308,0)", "adjust_stock", R"({"id":1,"change":-1.7e308,"reason":""})",
                   "quantity is out of range"},
        // The quantity fits, its value at cost does not.
        OutOfRange{"('Bolt',1,1e300)", "adjust_stock", R"({"id":1,"change":1e10,"reason":""})",
                   "stock value is out of range"},
        // The averaged cost overflows (it used to be stored as NULL).
        OutOfRange{"('Bolt',0,0)", "receive_stock",
                   R"({"lines":[{"id":1,"qty":1e308,"cost":1e308}],"reference":""})",
                   "unit cost is out of range"},
        // The first line fits, the second does not: nothing of the delivery stays.
        OutOfRange{"('Bolt',1e308,0)", "receive_stock",
                   R"({"lines":[{"id":1,"qty":5},{"id":1,"qty":1.7e308}],"reference":""})",
                   "quantity is out of range"},
        OutOfRange{"('Bolt',0,0)", "save_item",
                   R"({"item":{"name":"Nut","quantity":1e300,"unit_cost":1e300}})",
                   "stock value is out of range"},
        OutOfRange{"('Bolt',0,0)", "save_item",
                   R"({"item":{"id":1,"name":"Bolt","quantity":1e306,"unit_cost":2}})",
                   "stock value is out of range"}));

TEST_F(OutOfRangeTest, TheLargestFiniteNumbersAreKept) {
  const auto id = add_item({{"name", "Bolt"},
                            {"quantity", 1.7976931348623157e308},
                            {"unit_price", -1.7976931348623157e308},
                            {"low_stock", 1.7976931348623157e308}});
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":-1.7976931348623157e308,"reason":""})"), "0");
  EXPECT_EQ(ok("adjust_stock", R"({"id":1,"change":1.7976931348623157e308,"reason":""})"),
            "1.7976931348623157e+308");
  const auto item = nlohmann::json::parse(ok("get_item", "{\"id\":" + std::to_string(id) + "}"));
  EXPECT_EQ(item["unit_price"], -1.7976931348623157e308);
}

// Another program may have stored an infinity (SQLite reads 9e999 as one).
// The export then fails: a number field never holds anything but a number.
struct StoredInfinity {
  const char* column;
  const char* error;
};

void PrintTo(const StoredInfinity& s, std::ostream* out) {
  *out << s.column;
}

class StoredInfinityTest : public StoreTest,
                           public ::testing::WithParamInterface<StoredInfinity> {};

TEST_P(StoredInfinityTest, ExportFailsAndWritesNoFile) {
  add_item({{"name", "Bolt"}, {"quantity", 2}, {"unit_cost", 3}});
  db->exec(std::string("UPDATE inventory SET ") + GetParam().column + "=-9e999");
  const std::filesystem::path target = dir / "stock.csv";
  desktop.save_path = target.string();

  EXPECT_EQ(error("export_csv"), GetParam().error);
  EXPECT_FALSE(std::filesystem::exists(target));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredInfinityTest,
    ::testing::Values(StoredInfinity{"quantity", "quantity is out of range"},
                      StoredInfinity{"unit_cost", "unit cost is out of range"},
                      StoredInfinity{"unit_price", "unit price is out of range"},
                      StoredInfinity{"low_stock", "low stock is out of range"}));

TEST_F(StoredInfinityTest, ExportFailsWhenOnlyTheStockValueOverflows) {
  add_item({{"name", "Bolt"}, {"quantity", 1e200}, {"unit_cost", 0}});
  db->exec("UPDATE inventory SET unit_cost=1e200");
  desktop.save_path = (dir / "stock.csv").string();
  EXPECT_EQ(error("export_csv"), "stock value is out of range");
}

}  // namespace
}  // namespace corvantis::testing
