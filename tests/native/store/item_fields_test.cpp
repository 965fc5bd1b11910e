#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "base/text.hpp"
#include "export/export.hpp"
#include "store/item_fields.hpp"
#include "store/item_statements.hpp"

namespace corvantis::testing {
namespace {

// The text with its line breaks and indents folded away.
std::string squeezed(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex(R"(,\s+)"), ","),
                            std::regex(R"(\s+)"), " ");
}

// The statement texts are written out for speed and readability; the field
// table is what they must say.
TEST(ItemFieldsTest, StatementsAndTheExportHeaderFollowTheTable) {
  const std::string columns = item_field_columns();
  EXPECT_EQ(kItemColumns, "id," + columns);
  EXPECT_EQ(squeezed(kInsertItem),
            "INSERT INTO inventory (" + columns + ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  std::string sets;
  int index = 1;
  for (const ItemFieldInfo& field : kItemFields) {
    sets += std::string(field.key) + "=?" + std::to_string(index++) + ",";
  }
  EXPECT_EQ(squeezed(kUpdateItem), "UPDATE inventory SET " + sets +
                                       "updated_at=datetime('now') WHERE id=?" +
                                       std::to_string(index));
  std::string header;
  for (const ItemFieldInfo& field : kItemFields) {
    header += std::string(field.export_header) + ",";
    if (field.field == ItemField::low_stock) header += "Stock Value (cost),";
  }
  header.back() = '\r';
  EXPECT_EQ(kCsvHeader, header + "\n");
  for (const ItemFieldInfo& field : kItemFields) {
    EXPECT_EQ(&field_info(field.field), &field) << field.key;
    EXPECT_EQ(field.kind == FieldKind::text, field.text != nullptr) << field.key;
    EXPECT_EQ(field.kind == FieldKind::number, field.number != nullptr) << field.key;
  }
}

// The page keeps its own table of the fields (its ids and layout); keys,
// order, kinds and names must be the core's.
TEST(ItemFieldsTest, ThePagesFieldTableIsTheCores) {
  std::ifstream file(CORVANTIS_PAGE_DIR "/rules/item-fields.js");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  const std::regex entry(R"(\{ key: '(\w+)', id: '\w+', label: '([^']+)',[^}]*kind: '(\w+)')");
  std::string page;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), entry);
       it != std::sregex_iterator(); ++it) {
    page += (*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str() + "\n";
  }
  std::string core;
  for (const ItemFieldInfo& field : kItemFields) {
    core += std::string(field.key) + "|" + std::string(field.label) + "|" +
            (field.kind == FieldKind::text ? "text" : "number") + "\n";
  }
  EXPECT_EQ(page, core);
}

TEST(ItemFieldsTest, OneSkuRule) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c : {
           Case{"ABC-1", "abc-1 ", true},         // case and trailing space
           Case{"\u00a0abc-1\t", "ABC-1", true},  // Unicode white space trimmed
           Case{"ABC 1", "ABC1", false},          // inner space counts
           Case{"\u00c4R-1", "\u00e4r-1", true},  // letters beyond ASCII too
           Case{"\u0416-7", "\u0436-7", true},    // Cyrillic
           Case{"\xff\xfe"
                "AB",
                "\xff\xfe"
                "ab",
                true},                 // bytes that are not UTF-8 are kept
           Case{"0042", "42", false},  // a SKU is text, not a number
       }) {
    EXPECT_EQ(sku_key(c.a) == sku_key(c.b), c.same) << c.a << " | " << c.b;
  }
  EXPECT_EQ(sku_key("  Ab-9 "), "ab-9");
  EXPECT_EQ(sku_key("\u00c9CRou-\u00df"), "\u00e9crou-\u00df");
}

}  // namespace
}  // namespace corvantis::testing
